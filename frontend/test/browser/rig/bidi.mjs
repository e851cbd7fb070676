// Right-to-left clips in a real engine: what the user reads of a text cut to its box.

/** A long Hebrew clip: its first word must be what a row cut to one line shows. */
export const HEBREW_FIRST = 'שלום';
export const HEBREW = `${HEBREW_FIRST} עולם — זהו טקסט ארוך בעברית שממשיך הרבה מעבר לרוחב השורה, `.repeat(6).trim();

/**
 * The element's direction as laid out, and whether the first word of its text lies inside the
 * element's box (not cut away by the overflow).
 */
export function firstWordShown(locator, word) {
  return locator.evaluate((el, first) => {
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    let node = walker.nextNode();
    while (node && !node.data.includes(first)) node = walker.nextNode();
    if (!node) return { direction: getComputedStyle(el).direction, shown: false };
    const range = document.createRange();
    const at = node.data.indexOf(first);
    range.setStart(node, at);
    range.setEnd(node, at + first.length);
    const r = range.getBoundingClientRect();
    const box = el.getBoundingClientRect();
    return {
      direction: getComputedStyle(el).direction,
      shown: r.width > 0 && r.left >= box.left - 1 && r.right <= box.right + 1,
    };
  }, word);
}

/** A short Hebrew clip: far narrower than any row it sits in. */
export const HEBREW_SHORT = 'שלום עולם';

/**
 * The free room on each side of the element's text, inside its padding, in px: a text that starts
 * at the right has none on its right.
 */
export function textRoom(locator) {
  return locator.evaluate((el) => {
    const range = document.createRange();
    range.selectNodeContents(el);
    const text = range.getBoundingClientRect();
    const box = el.getBoundingClientRect();
    const style = getComputedStyle(el);
    const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const right = box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
    return { left: Math.round(text.left - left), right: Math.round(right - text.right) };
  });
}
