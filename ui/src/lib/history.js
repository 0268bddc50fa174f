// The visited folders, as a browser keeps its pages: going back and forward
// moves through them, and a new visit drops whatever lay ahead. Every value is
// replaced, never changed in place.

/**
 * @typedef {object} History
 * @property {string[]} paths the folders visited, oldest first
 * @property {number} index the position of the folder shown, -1 before any
 */

/** The history before any folder was shown. */
export const EMPTY_HISTORY = Object.freeze({ paths: Object.freeze([]), index: -1 });

/**
 * Returns `history` after showing `path` by a new visit: it follows the
 * current folder and replaces everything ahead; showing the current folder
 * again adds nothing.
 * @param {History} history
 * @param {string} path
 * @returns {History}
 */
export function visit(history, path) {
  if (history.paths[history.index] === path) return history;
  const paths = [...history.paths.slice(0, history.index + 1), path];
  return { paths, index: paths.length - 1 };
}

/**
 * Returns the folder `steps` away from the current one (-1 back, +1
 * forward), or null when there is none.
 * @param {History} history
 * @param {number} steps
 * @returns {string | null}
 */
export function neighbour(history, steps) {
  const index = history.index + steps;
  return index >= 0 && index < history.paths.length && history.index >= 0
    ? history.paths[index]
    : null;
}

/**
 * Returns `history` after moving `steps` back (negative) or forward; a move
 * beyond either end changes nothing.
 * @param {History} history
 * @param {number} steps
 * @returns {History}
 */
export function move(history, steps) {
  if (neighbour(history, steps) === null) return history;
  return { paths: history.paths, index: history.index + steps };
}
