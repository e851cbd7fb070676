import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// Settings of the implementation: the native build passes its values in the
// environment; a plain front-end build takes the shared defaults file.
const SETTING_KEYS = [
  'UPDATE_BASE_URL',
  'CONTRIBUTIONS_API_URL',
  'DEFAULT_GITHUB_USERNAME',
  'REPOSITORY_PAGE_URL',
] as const;

function implementationSettings(): Record<(typeof SETTING_KEYS)[number], string> {
  const file = fileURLToPath(new URL('../cmake/implementation-settings.json', import.meta.url));
  const defaults = JSON.parse(readFileSync(file, 'utf8')) as Record<string, unknown>;
  const out = {} as Record<(typeof SETTING_KEYS)[number], string>;
  for (const key of SETTING_KEYS) {
    const fromEnv = process.env[`NORVIX_${key}`];
    const value = fromEnv !== undefined && fromEnv !== '' ? fromEnv : defaults[key];
    if (typeof value !== 'string' || value === '') {
      throw new Error(`Configuração ausente: ${key} (defina NORVIX_${key} ou ${file})`);
    }
    out[key] = value;
  }
  return out;
}

// The product's version: one value in package.json, read by this build and by CMake.
function productVersion(): string {
  const file = fileURLToPath(new URL('./package.json', import.meta.url));
  const { version } = JSON.parse(readFileSync(file, 'utf8')) as { version?: unknown };
  if (typeof version !== 'string' || version === '') throw new Error(`Versão ausente em ${file}`);
  return version;
}

export default defineConfig({
  plugins: [react()],
  define: {
    __NORVIX_SETTINGS__: JSON.stringify(implementationSettings()),
    __NORVIX_VERSION__: JSON.stringify(productVersion()),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    sourcemap: false,
  },
  test: {
    environment: 'jsdom',
    include: ['test/unit/**/*.test.{ts,tsx}'],
    restoreMocks: true,
    setupFiles: ['test/unit/setup.ts'],
  },
});
