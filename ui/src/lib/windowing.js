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
