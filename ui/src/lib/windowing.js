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
    this.count = count;
    this.estimate = estimate;
    this.pitches = new Float64Array(count).fill(estimate);
    this.measured = new Uint8Array(count);
    // tree[i] holds the sum of the pitches of rows (i - (i & -i), i]; built in O(n).
    this.tree = new Float64Array(count + 1);
    for (let i = 1; i <= count; i++) {
      this.tree[i] += estimate;
      const parent = i + (i & -i);
      if (parent <= count) this.tree[parent] += this.tree[i];
    }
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
