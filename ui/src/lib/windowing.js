// Arithmetic of the windowed entry list. Rows are all one line high, so row i
// starts at `top + i * pitch`, where the pitch is one row plus the gap between
// rows, and only the rows meeting the viewport (plus a margin) are drawn.

/**
 * Returns the half-open index range [start, end) of the rows to draw for a
 * list of `count` rows whose first row starts at document offset `top`, seen
 * through a viewport at document offset `viewportTop` that is
 * `viewportHeight` high, with `overscan` extra rows on either side; `pitch`
 * must be positive.
 */
export function rowRange({ count, pitch, top, viewportTop, viewportHeight, overscan }) {
  const span = Math.ceil(viewportHeight / pitch) + 2 * overscan;
  const first = Math.floor((viewportTop - top) / pitch) - overscan;
  // A viewport below the end of a list that just got shorter will be pulled
  // back by the browser; draw the last screen so nothing is blank meanwhile.
  const start = Math.max(0, Math.min(first, count - span));
  const end = Math.min(count, start + span);
  return { start, end };
}

/**
 * Returns the height of the spacer that stands in for `rows` undrawn rows in
 * a column whose children are `gap` apart (the spacer's own gap counts).
 */
export function spacerHeight(rows, pitch, gap) {
  return rows > 0 ? rows * pitch - gap : 0;
}
