// The page lives under the same policy as in the shell: these cases check
// that the rig really enforces it, and that the page needs nothing it forbids.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { waitUntil } from '../rig/harness.mjs';

const directives = (policy) =>
  Object.fromEntries(
    policy
      .split(';')
      .map((d) => d.trim().split(/\s+/))
      .filter((d) => d[0])
      .map(([n, ...s]) => [n, s]),
  );

export const cases = [
  {
    name: 'the page is served with script digests and a style nonce that its inline style carries',
    open: { label: 'main' },
    async run(ctx) {
      const res = await fetch(ctx.url);
      const policy = directives(res.headers.get('content-security-policy'));
      const html = await res.text();
      const scripts = [...html.matchAll(/src="(\/assets\/[^"]+\.js)"/g)].map((m) => m[1]);
      assert.equal(scripts.length, 1, 'one module script');
      for (const path of [...ctx.requested(/\/assets\/.*\.js$/).map((u) => new URL(u).pathname), ...scripts]) {
        const body = Buffer.from(await (await fetch(ctx.server.origin + path)).arrayBuffer());
        const digest = `'sha256-${createHash('sha256').update(body).digest('base64')}'`;
        assert.ok(policy['script-src'].includes(digest), `digest of ${path}`);
      }
      const nonce = html.match(/<style nonce="(\d+)">/)?.[1];
      assert.ok(nonce, 'inline style carries a decimal nonce');
      assert.ok(policy['style-src'].includes(`'nonce-${nonce}'`));
      assert.ok(!html.includes('__NORVIX_STYLE_NONCE__'));
      const again = await (await fetch(ctx.url)).text();
      assert.notEqual(again.match(/<style nonce="(\d+)">/)[1], nonce, 'each load gets a new nonce');
      assert.match(html, /<html lang="pt-BR">/);
      assert.match(html, /<script type="module" crossorigin src="\/assets\/index-[^"]+\.js"><\/script>/);
      assert.match(html, /<link rel="stylesheet" crossorigin href="\/assets\/index-[^"]+\.css">/);
    },
  },

  {
    name: 'the inline style and the stylesheet apply under the policy',
    open: { label: 'main' },
    async run(ctx) {
      await ctx.page.waitForSelector('[data-view]', { state: 'attached' });
      const look = await ctx.page.evaluate(() => ({
        overflow: getComputedStyle(document.body).overflow,
        margin: getComputedStyle(document.body).margin,
        select: getComputedStyle(document.body).userSelect,
        font: getComputedStyle(document.body).fontFamily,
        scheme: getComputedStyle(document.documentElement).colorScheme,
        bounce: [...document.styleSheets].some((s) => [...s.cssRules].some((r) => r.name === 'bounceSubtle')),
      }));
      assert.deepEqual(look, {
        overflow: 'hidden',
        margin: '0px',
        select: 'none',
        font: '-apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, Helvetica, Arial, sans-serif',
        scheme: 'dark',
        bounce: true,
      });
    },
  },

  {
    name: 'eval, unannounced inline styles and foreign requests are refused',
    open: { label: null },
    allowCsp: [/script-src/, /style-src/, /connect-src|example\.com/],
    async run(ctx) {
      await ctx.page.waitForSelector('[data-view]', { state: 'attached' });
      const outcome = await ctx.page.evaluate(async () => {
        // Code compiled from strings by the page itself (a string timer, an
        // inline handler) must be refused like eval.
        window.__rigEvalRan = false;
        setTimeout('window.__rigEvalRan = true', 0);
        const button = document.createElement('button');
        button.setAttribute('onclick', 'window.__rigEvalRan = true');
        document.body.appendChild(button);
        button.click();
        button.remove();
        // Timers of equal delay run in order: this one runs after the string timer would have.
        await new Promise((r) => setTimeout(r, 0));
        const evalRan = window.__rigEvalRan;
        const style = document.createElement('style');
        style.textContent = 'body { letter-spacing: 7px; }';
        document.head.appendChild(style);
        const outline = getComputedStyle(document.body).letterSpacing;
        let fetched = true;
        try {
          await fetch('https://example.com/');
        } catch {
          fetched = false;
        }
        // Style properties set through the object model stay allowed.
        document.body.style.setProperty('--rig-probe', '1');
        return { evalRan, outline, fetched, probe: getComputedStyle(document.body).getPropertyValue('--rig-probe') };
      });
      assert.deepEqual(outcome, { evalRan: false, outline: 'normal', fetched: false, probe: '1' });
      // The reports come as events of their own, after the refusals.
      const kinds = () => ctx.rec.csp.map((v) => v.directive).sort();
      await waitUntil(
        () =>
          [['script-src'], ['style-src'], ['connect-src', 'default-src']].every((directives) =>
            kinds().some((d) => directives.some((prefix) => d.startsWith(prefix))),
          ),
        5000,
        () => `reports of script-src, style-src and connect-src; got: ${kinds().join(', ')}`,
      );
    },
  },
];
