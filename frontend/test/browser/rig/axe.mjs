// The accessibility audit of a page state: axe-core's WCAG 2.1 A and AA rules.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

/**
 * The rules the page breaks now, each with the elements that break it. Colour contrast is left
 * out: the views keep the colours they were designed with.
 */
export async function axeViolations(page) {
  // Loaded through the debugging protocol, which the page's policy does not govern.
  if ((await page.evaluate('typeof window.axe')) === 'undefined') await page.evaluate(AXE_SOURCE);
  return page.evaluate(async (tags) => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: tags },
      // Also a role the element's own kind does not allow (a form made a dialog).
      rules: { 'color-contrast': { enabled: false }, 'aria-allowed-role': { enabled: true } },
      resultTypes: ['violations'],
    });
    return result.violations.map((v) => ({
      rule: v.id,
      nodes: v.nodes.map((n) => n.target.join(' ')),
    }));
  }, TAGS);
}
