// Whether a pointer that left an icon is on its way to the icon's popover.

export interface Point {
  x: number;
  y: number;
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const cross = (o: Point, a: Point, b: Point) => (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);

/**
 * True when `at` lies in the triangle from `from` (where the pointer left the icon) to the edge of
 * `box` that faces it, or inside `box`: a pointer moving there, even diagonally, is on its way.
 */
export function aimsAt(from: Point, at: Point, box: Box): boolean {
  if (at.x >= box.left && at.x <= box.right && at.y >= box.top && at.y <= box.bottom) return true;
  const edge = from.y <= box.top ? box.top : from.y >= box.bottom ? box.bottom : null;
  if (edge === null) return false;
  const a = { x: box.left, y: edge };
  const b = { x: box.right, y: edge };
  const d1 = cross(from, a, at);
  const d2 = cross(a, b, at);
  const d3 = cross(b, from, at);
  const negative = d1 < 0 || d2 < 0 || d3 < 0;
  const positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}
