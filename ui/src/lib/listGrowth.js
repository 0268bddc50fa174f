// Whether a list of entries only grew at its end. A search's list is handed
// over afresh with every update, holding every match so far, so work that
// follows the list can be carried over and done for the appended entries only.

/**
 * Returns whether `next` holds the entries of `previous` (the same objects, in
 * the same order) followed by none or more others. A longer list is compared
 * at two places only, its first entry and the last entry `previous` had: the
 * lists of one folder or search share entry objects only as such an extension,
 * as a reordering (same length) or as a filtering, which keeps the order, and
 * a filtering that put entries in front of the last entry `previous` had
 * would move that entry. A list as long as `previous` is compared entry by
 * entry, as it may be a reordering.
 * @param {readonly unknown[]} previous
 * @param {readonly unknown[]} next
 * @returns {boolean}
 */
export function extendsList(previous, next) {
  if (next === previous) return true;
  const known = previous.length;
  if (next.length < known) return false;
  if (known === 0) return true;
  if (next.length > known)
    return next[0] === previous[0] && next[known - 1] === previous[known - 1];
  for (let index = 0; index < known; index++) {
    if (next[index] !== previous[index]) return false;
  }
  return true;
}
