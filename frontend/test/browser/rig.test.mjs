// Browser rig: the built page in Debian's Chromium, served with the policy
// the native shell sends, driven through a scripted native bridge.
//
// Cases live in ./cases/*.mjs; each module exports `cases`, a list of
// { name, open?: openPage options, run: async (ctx) => {}, allowCsp?, allowPageErrors? }.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { assertClean, launchBrowser, openPage } from './rig/harness.mjs';
import { startServer } from './rig/server.mjs';

const here = (p) => fileURLToPath(new URL(p, import.meta.url));
const distDir = here('../../dist');
const appDescription = JSON.parse(readFileSync(here('../../../src/norvix-dock.conf.json'), 'utf8'));
const settings = JSON.parse(readFileSync(here('../../../cmake/implementation-settings.json'), 'utf8'));

// Outside the shell the GitHub widget asks the public contributions service itself; the rig
// serves every page under the shell's policy, which refuses that request.
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const contributionsRefused = new RegExp(escape(settings.CONTRIBUTIONS_API_URL));

if (!existsSync(`${distDir}/index.html`)) {
  throw new Error('frontend/dist is missing: run `npm run build` first');
}

let server;
let browser;

before(async () => {
  server = await startServer({ distDir, policy: appDescription.app.security.csp });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const caseDir = here('./cases/');
for (const file of readdirSync(caseDir)
  .filter((f) => f.endsWith('.mjs'))
  .sort()) {
  const { cases } = await import(new URL(`./cases/${file}`, import.meta.url));
  describe(file.replace(/\.mjs$/, ''), () => {
    for (const c of cases) {
      test(c.name, { timeout: 30_000 }, async () => {
        const ctx = await openPage(browser, server, c.open);
        try {
          await c.run(ctx);
          const outside = c.open?.label === null;
          assertClean(ctx, outside ? { ...c, allowCsp: [...(c.allowCsp ?? []), contributionsRefused] } : c);
        } finally {
          await ctx.close();
        }
      });
    }
  });
}
