// Arithmetic of the windowed entry list, whose rows may differ in height (a
// long name wraps onto several lines). Each row's pitch, its height plus the
// gap below it, is an estimate until the row has been drawn and measured; a
// Fenwick tree over the pitches answers "where does row i start" and "which
// row is at offset y" in O(log n) for lists of 100,000 rows.

/**
 * The pitches of a list's rows: measured ones and an estimate for the rest.
 */
export class RowHeights {
  /**
   * @param {number} count the number of rows
   * @param {number} estimate the pitch assumed for a row not yet measured (> 0)
   */
  constructor(count, estimate) {
    this.count = 0;
    this.estimate = estimate;
    this.pitches = new Float64Array(0);
    this.measured = new Uint8Array(0);
    // tree[i] holds the sum of the pitches of rows (i - (i & -i), i].
    this.tree = new Float64Array(1);
    this.grow(count);
  }

  /**
   * Adds rows at the end, each with the estimated pitch, until there are
   * `count`; the rows already there keep their pitches. Takes time in
   * proportion to the rows added (the arrays grow by doubling).
   */
  grow(count) {
    const known = this.count;
    if (count <= known) return;
    if (count > this.pitches.length) {
      const capacity = Math.max(count, 2 * this.pitches.length);
      const pitches = new Float64Array(capacity);
      pitches.set(this.pitches.subarray(0, known));
      const measured = new Uint8Array(capacity);
      measured.set(this.measured.subarray(0, known));
      const tree = new Float64Array(capacity + 1);
      tree.set(this.tree.subarray(0, known + 1));
      this.pitches = pitches;
      this.measured = measured;
      this.tree = tree;
    }
    this.pitches.fill(this.estimate, known, count);
    // A node's sum is its own row's pitch and the sums of its children,
    // i - 1, i - 2, i - 4, ... down to the lowest bit of i; all lie before it.
    for (let i = known + 1; i <= count; i++) {
      let sum = this.estimate;
      const lowest = i & -i;
      for (let child = 1; child < lowest; child <<= 1) sum += this.tree[i - child];
      this.tree[i] = sum;
    }
    this.count = count;
  }

  /** The pitch of row `index`. */
  pitch(index) {
    return this.pitches[index];
  }

  /** Whether row `index` has been measured. */
  isMeasured(index) {
    return this.measured[index] === 1;
  }

  /**
   * Records the measured pitch of row `index`; returns the change, 0 when it
   * was already known to be that.
   */
  set(index, pitch) {
    this.measured[index] = 1;
    const change = pitch - this.pitches[index];
    if (change === 0) return 0;
    this.pitches[index] = pitch;
    for (let i = index + 1; i <= this.count; i += i & -i) this.tree[i] += change;
    return change;
  }

  /** The offset of row `index` from the start of the first row (`count` gives the total). */
  offsetOf(index) {
    let sum = 0;
    for (let i = Math.min(index, this.count); i > 0; i -= i & -i) sum += this.tree[i];
    return sum;
  }

  /** The sum of all pitches. */
  total() {
    return this.offsetOf(this.count);
  }

  /**
   * The index of the row that covers `offset` (from the start of the first
   * row): 0 for offsets before it, count - 1 for offsets past the end.
   */
  indexAt(offset) {
    if (this.count === 0) return 0;
    let index = 0;
    let left = offset;
    let step = 1;
    while (step * 2 <= this.count) step *= 2;
    for (; step > 0; step >>= 1) {
      const next = index + step;
      if (next <= this.count && this.tree[next] <= left) {
        index = next;
        left -= this.tree[next];
      }
    }
    return Math.min(index, this.count - 1);
  }
}

/**
 * Returns the half-open index range [start, end) of the rows to draw so that
 * every row meeting the band from `from` to `to` (offsets from the start of
 * the first row, margins included) is drawn.
 * @param {RowHeights} heights
 * @param {number} from
 * @param {number} to
 * @returns {{ start: number, end: number }}
 */
export function rowRange(heights, from, to) {
  const count = heights.count;
  if (count === 0) return { start: 0, end: 0 };
  const total = heights.total();
  if (from >= total) {
    // A viewport below the end of a list that just got shorter will be pulled
    // back by the browser; draw the last rows so nothing is blank meanwhile.
    return { start: heights.indexAt(Math.max(0, total - (to - from))), end: count };
  }
  const start = heights.indexAt(Math.max(0, from));
  const end = to <= 0 ? start + 1 : Math.min(count, heights.indexAt(to) + 1);
  return { start, end };
}

/**
 * Returns the height of the spacer that stands in for the undrawn rows
 * between offsets `from` and `to` in a column whose children are `gap` apart
 * (the spacer's own gap counts).
 */
export function spacerHeight(from, to, gap) {
  return to > from ? to - from - gap : 0;
}

/**
 * The tallest the list may make the document. The software painter keeps
 * coordinates in 24.8 fixed point, which ends at 8,388,607 px; rows placed
 * beyond that are painted at wrong places, so a longer list is drawn into a
 * document of this height with its scroll position scaled onto the rows.
 */
export const MAX_LIST_HEIGHT = 4_000_000;

/**
 * Returns how the list's scroll offsets (document offsets from the start of
 * the first row) map onto its rows' offsets for a list `total` pixels tall
 * seen through a viewport `view` pixels high. The document holds `height`
 * pixels of list. Near both ends, within `edge` pixels, one pixel scrolled is
 * one pixel of rows, so the first and last rows sit as in an unscaled list;
 * between, `scale` pixels of rows pass per pixel scrolled.
 * @param {number} total
 * @param {number} view
 * @param {number} [cap]
 * @returns {{ total: number, height: number, edge: number, scale: number }}
 */
export function scrollMap(total, view, cap = MAX_LIST_HEIGHT) {
  const edge = 2 * Math.max(0, view);
  if (total <= cap || cap <= 2 * edge) return { total, height: total, edge: 0, scale: 1 };
  return { total, height: cap, edge, scale: (total - 2 * edge) / (cap - 2 * edge) };
}

/** Returns the row offset shown at scroll offset `offset` under `map`. */
export function rowOffsetAt(map, offset) {
  if (map.scale === 1 || offset <= map.edge) return offset;
  if (offset >= map.height - map.edge) return offset + map.total - map.height;
  return map.edge + (offset - map.edge) * map.scale;
}

/** Returns the scroll offset at which row offset `offset` is shown under `map`. */
export function scrollOffsetAt(map, offset) {
  if (map.scale === 1 || offset <= map.edge) return offset;
  if (offset >= map.total - map.edge) return offset - map.total + map.height;
  return map.edge + (offset - map.edge) / map.scale;
}

/**
 * Returns what the list draws at scroll offset `top` (from the start of the
 * first row) with a viewport `view` pixels high and `margin` pixels of rows
 * drawn beyond each edge: the rows [start, end), the heights of the spacers
 * before and after them, and `shift`, which added to a row's offset gives its
 * place in the document while this is drawn.
 * @param {RowHeights} heights
 * @param {number} top
 * @param {number} view
 * @param {number} margin
 * @param {number} gap
 */
export function listLayout(heights, top, view, margin, gap) {
  const map = scrollMap(heights.total(), view);
  const shift = top - rowOffsetAt(map, top);
  const from = top - shift - margin;
  let { start, end } = rowRange(heights, from, from + view + 2 * margin);
  // Rows that would start above the document's top are left out; they are
  // part of the margin, never of the viewport.
  while (start < end - 1 && heights.offsetOf(start) + shift < 0) start++;
  return {
    start,
    end,
    shift,
    before: spacerHeight(0, heights.offsetOf(start) + shift, gap),
    after: spacerHeight(heights.offsetOf(end) + shift, map.height, gap),
  };
}

/**
 * Returns the scroll offset that brings the row from `rowTop` to `rowBottom`
 * (row offsets) inside the band from `bandTop` to `bandBottom` (pixels from
 * the viewport's top) when the list shows row offset `shown` at the viewport's
 * top, or null when it is inside already.
 * @param {{ total: number, height: number, edge: number, scale: number }} map
 */
export function scrollToShow(map, shown, rowTop, rowBottom, bandTop, bandBottom) {
  let target;
  if (rowTop < shown + bandTop) target = rowTop - bandTop;
  else if (rowBottom > shown + bandBottom) target = rowBottom - bandBottom;
  else return null;
  const offset = scrollOffsetAt(map, target);
  if (map.scale === 1) return offset;
  // Scroll positions are whole pixels, each worth `scale` pixels of rows:
  // round towards the side that keeps the row's near edge in the band.
  return target < shown ? Math.floor(offset) : Math.ceil(offset);
}
