// Where a row's menu goes so that it stays inside the window.
/**
 * Returns where a menu `width` by `height` pixels opened at point (`x`, `y`)
 * goes so that it stays inside a `viewportWidth` by `viewportHeight` window:
 * right of and below the point when it fits there, else left of or above it,
 * and against the window's edge when it fits neither way.
 * @returns {{ left: number, top: number }}
 */
export function menuPosition({ x, y, width, height, viewportWidth, viewportHeight }) {
  const place = (point, size, room) => {
    if (point + size <= room) return point;
    if (point - size >= 0) return point - size;
    return Math.max(0, room - size);
  };
  return { left: place(x, width, viewportWidth), top: place(y, height, viewportHeight) };
}
