// Lint: TypeScript's recommended rules and the rules of hooks.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/', 'test-results/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}', 'test/unit/**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // `const { dropped: _, ...rest } = x` is how a key is left out of a copy.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },
  // Layers run one way: the stores use no React hooks, and the window views sit beside the dock,
  // which neither reaches into the other.
  {
    files: ['src/stores/**'],
    rules: { 'no-restricted-imports': ['error', { patterns: ['**/hooks/*', '**/dock/*', '**/views/*'] }] },
  },
  {
    files: ['src/views/**'],
    rules: { 'no-restricted-imports': ['error', { patterns: ['**/dock/*'] }] },
  },
  {
    files: ['src/dock/**', 'src/widgets/**', 'src/overlays/**', 'src/library/**', 'src/settings/**'],
    rules: { 'no-restricted-imports': ['error', { patterns: ['**/views/*'] }] },
  },
  {
    files: ['test/**/*.{js,mjs}', 'scripts/**/*.mjs', '*.{js,ts}'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
