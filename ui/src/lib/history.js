// The visited places, as a browser keeps its pages: going back and forward
// moves through them, and a new visit drops whatever lay ahead. A place is a
// folder (its path) or a search below a folder; the search last left with its
// list complete holds that list, so going back to it shows the list again
// without searching. Every value is replaced, never changed in place.

/** @typedef {import("../bridge/ipc.js").FileData} FileData */

/**
 * A search's results as they were left: the search with its matches, and the
 * focused row with its distance from the viewport's top (null until measured).
 * @typedef {{ results: { id: string, matches: FileData[] }, focusIndex: number,
 *   focusPath: string | null, focusTop: number | null }} HeldResults
 */

/**
 * A search as a place: the text searched for, the folder searched below,
 * whether hidden folders were walked, and its held results, if any.
 * @typedef {{ query: string, folder: string, hidden: boolean,
 *   held: HeldResults | null }} SearchPlace
 */

/** @typedef {string | SearchPlace} Place a folder's path, or a search */

/**
 * @typedef {object} History
 * @property {Place[]} paths the places visited, oldest first
 * @property {number} index the position of the place shown, -1 before any
 */

/** The history before any folder was shown. */
export const EMPTY_HISTORY = Object.freeze({ paths: Object.freeze([]), index: -1 });

/**
 * Returns `history` after showing `path` by a new visit: it follows the
 * current place and replaces everything ahead; showing the current folder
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
 * Returns the place `steps` away from the current one (-1 back, +1
 * forward), or null when there is none.
 * @param {History} history
 * @param {number} steps
 * @returns {Place | null}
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

/**
 * Returns whether `place` is a search rather than a folder.
 * @param {Place | null | undefined} place
 * @returns {place is SearchPlace}
 */
export function isSearch(place) {
  return typeof place === "object" && place !== null;
}

/**
 * Returns the current place, or null before any.
 * @param {History} history
 * @returns {Place | null}
 */
export function current(history) {
  return history.index >= 0 ? history.paths[history.index] : null;
}

/**
 * Returns `history` after a new search of `query` below `folder`: it follows
 * the current place and replaces everything ahead, except that a search run
 * from a search's results takes that search's place.
 * @param {History} history
 * @param {{ query: string, folder: string, hidden: boolean }} search
 * @returns {History}
 */
export function visitSearch(history, { query, folder, hidden }) {
  const place = { query, folder, hidden, held: null };
  const keep = isSearch(current(history)) ? history.index : history.index + 1;
  const paths = [...history.paths.slice(0, keep), place];
  return { paths, index: paths.length - 1 };
}

/**
 * Returns `history` with the current place, a search, holding `held`, and no
 * other search holding anything: only one list of results is kept. Unchanged
 * when the current place is a folder.
 * @param {History} history
 * @param {HeldResults} held
 * @returns {History}
 */
export function holdResults(history, held) {
  if (!isSearch(current(history))) return history;
  const paths = history.paths.map((place, index) => {
    if (index === history.index) return { ...place, held };
    return isSearch(place) && place.held !== null ? { ...place, held: null } : place;
  });
  return { paths, index: history.index };
}

/**
 * Returns `history` after the current search's results are left for the
 * folder searched below, read again: back onto that folder when it is the
 * place before (the search stays ahead, to go forward to), otherwise the
 * folder takes the search's place. Unchanged when a folder is current.
 * @param {History} history
 * @returns {History}
 */
export function leaveForFolder(history) {
  const place = current(history);
  if (!isSearch(place)) return history;
  if (history.paths[history.index - 1] === place.folder) {
    return { paths: history.paths, index: history.index - 1 };
  }
  const paths = [...history.paths.slice(0, history.index), place.folder];
  return { paths, index: paths.length - 1 };
}
