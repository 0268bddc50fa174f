// The rows the user picked: a set of paths with the row a range starts from.
// Rows are matched by path, so the selection survives the folder being read
// again; what the selection holds that is no longer shown drops out.

/**
 * The selected rows: their paths, and the index of the row a Shift range
 * starts from (null: the focused row).
 * @typedef {{ paths: ReadonlySet<string>, anchor: number | null }} Selection
 */

/** Nothing selected. */
export const NO_SELECTION = Object.freeze({ paths: new Set(), anchor: null });

/**
 * Returns `selection` with the row of `path` added when it was not selected and
 * removed when it was; that row becomes the anchor.
 * @param {Selection} selection
 * @param {string} path
 * @param {number} index the row's index
 * @returns {Selection}
 */
export function toggled(selection, path, index) {
  const paths = new Set(selection.paths);
  if (paths.has(path)) paths.delete(path);
  else paths.add(path);
  return { paths, anchor: index };
}

/**
 * Returns the selection of the rows from the anchor (or `from` without one)
 * to row `to`, both included; with `adding`, added to the rows selected before.
 * @param {Selection} selection
 * @param {{ full_path: string }[]} entries the rows shown
 * @param {number} from the focused row, the start when there is no anchor
 * @param {number} to
 * @param {boolean} [adding]
 * @returns {Selection}
 */
export function ranged(selection, entries, from, to, adding = false) {
  const anchor = selection.anchor ?? from;
  const paths = adding ? new Set(selection.paths) : new Set();
  const [low, high] = anchor <= to ? [anchor, to] : [to, anchor];
  for (let index = Math.max(0, low); index <= Math.min(high, entries.length - 1); index++) {
    paths.add(entries[index].full_path);
  }
  return { paths, anchor };
}

/**
 * Returns the selection of every row shown.
 * @param {{ full_path: string }[]} entries
 * @returns {Selection}
 */
export function everyRow(entries) {
  return { paths: new Set(entries.map((entry) => entry.full_path)), anchor: 0 };
}

/**
 * Returns `selection` without the paths no longer among `entries` (the same
 * selection when all are there).
 * @param {Selection} selection
 * @param {{ full_path: string }[]} entries
 * @returns {Selection}
 */
export function keptShown(selection, entries) {
  if (selection.paths.size === 0) return selection;
  const shown = new Set(entries.map((entry) => entry.full_path));
  const paths = new Set([...selection.paths].filter((path) => shown.has(path)));
  if (paths.size === selection.paths.size) return selection;
  return paths.size === 0 ? NO_SELECTION : { paths, anchor: selection.anchor };
}

/**
 * Returns the rows an operation acts on: the selected ones in the order shown,
 * or the focused row when none is selected.
 * @template {{ full_path: string }} T
 * @param {T[]} entries
 * @param {Selection} selection
 * @param {number} focusIndex
 * @returns {T[]}
 */
export function operands(entries, selection, focusIndex) {
  if (selection.paths.size > 0) {
    return entries.filter((entry) => selection.paths.has(entry.full_path));
  }
  const focused = entries[focusIndex];
  return focused ? [focused] : [];
}

/**
 * Returns how many rows are selected and their total size, counting only the
 * rows that are not folders and whose size is known (null when none is): a
 * folder's own size says nothing of what it holds.
 * @param {{ full_path: string, file_type?: string, size?: number | null }[]} entries
 * @param {Selection} selection
 * @returns {{ count: number, bytes: number | null }}
 */
export function selectionSummary(entries, selection) {
  let count = 0;
  let bytes = null;
  for (const entry of entries) {
    if (!selection.paths.has(entry.full_path)) continue;
    count++;
    if (entry.file_type !== "dir" && typeof entry.size === "number")
      bytes = (bytes ?? 0) + entry.size;
  }
  return { count, bytes };
}
