// A merge sort of positions that can stop between slices of its work, so that
// a list of a million entries is sorted without holding the page for seconds.

/** The comparisons made between two yields. */
export const COMPARES_PER_SLICE = 16384;

// Runs this long are sorted by insertion before merging starts.
const RUN = 16;

/**
 * Sorts `positions` in place by `compare` (negative, zero or positive, as for
 * `Array.prototype.sort`), keeping positions that compare equal in the order
 * they were in; a generator that yields after about `slice` comparisons each
 * time and is done when the sort is.
 * @param {Uint32Array} positions
 * @param {(a: number, b: number) => number} compare
 * @param {number} [slice]
 * @returns {Generator<void, void, void>}
 */
export function* mergeSortSteps(positions, compare, slice = COMPARES_PER_SLICE) {
  const count = positions.length;
  let budget = slice;
  for (let start = 0; start < count; start += RUN) {
    const end = Math.min(start + RUN, count);
    for (let index = start + 1; index < end; index++) {
      const value = positions[index];
      let at = index - 1;
      while (at >= start && compare(positions[at], value) > 0) {
        positions[at + 1] = positions[at];
        at--;
        budget--;
      }
      positions[at + 1] = value;
      budget--;
    }
    if (budget <= 0) {
      budget = slice;
      yield;
    }
  }
  let from = positions;
  let to = new Uint32Array(count);
  for (let width = RUN; width < count; width *= 2) {
    for (let start = 0; start < count; start += 2 * width) {
      const middle = Math.min(start + width, count);
      const end = Math.min(start + 2 * width, count);
      let left = start;
      let right = middle;
      let out = start;
      while (left < middle && right < end) {
        // The left run's position goes first on a tie: that keeps the sort stable.
        to[out++] = compare(from[right], from[left]) < 0 ? from[right++] : from[left++];
        if (--budget <= 0) {
          budget = slice;
          yield;
        }
      }
      while (left < middle) to[out++] = from[left++];
      while (right < end) to[out++] = from[right++];
    }
    [from, to] = [to, from];
  }
  if (from !== positions) positions.set(from);
}
