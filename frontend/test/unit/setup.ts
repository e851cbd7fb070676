import { cleanup, configure } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

// Testing Library unmounts what a test rendered only when told to (vitest runs without globals).
afterEach(() => cleanup());

// Views that load their code on first use can take a while on a busy machine (CI builds beside
// the tests); a wait gives up only after 5 s instead of 1 s.
configure({ asyncUtilTimeout: 5000 });

// jsdom lays nothing out: every box measures 0, so a virtualised list would find no room for a
// single row. Give every box a window's size and every row a row's height; a list then renders
// its first rows (about 15) and those near its scroll position, as it would on screen.
const LAYOUT: Record<string, number> = { clientWidth: 800, clientHeight: 600, offsetWidth: 800, offsetHeight: 40 };
for (const [name, value] of Object.entries(LAYOUT)) {
  Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: () => value });
}
// Scrolling a box moves its offset and tells its listeners, as an engine does.
Element.prototype.scrollTo = function scrollTo(this: Element, options?: ScrollToOptions | number, y?: number) {
  const top = typeof options === 'number' ? y : options?.top;
  if (typeof top === 'number') this.scrollTop = top;
  this.dispatchEvent(new Event('scroll'));
};

// jsdom decodes no images: a preview is drawn as given (the browser rig checks the scaling).
vi.mock('../../src/hooks/usePreviewImage', () => ({
  usePreviewImage: (src: string | null) => (src === null ? { status: 'none' } : { status: 'ready', src }),
}));
