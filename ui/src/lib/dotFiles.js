// Which entries the list shows while dot files are hidden.
import { extendsList } from "./listGrowth.js";

/**
 * Returns the entries the list shows: all of `files` when dot files are
 * shown, otherwise those whose `is_dot_file` is false. A list without dot
 * files (every search's matches) is handed back itself, not copied: a search
 * of a million matches updates the list many times.
 */
export function visibleEntries(files, showDotFiles) {
  if (showDotFiles || !files.some((entry) => entry.is_dot_file)) return files;
  return files.filter((entry) => !entry.is_dot_file);
}

/**
 * A list without its dot files, with the list it was made from.
 * @template T
 * @typedef {{ files: T[], visible: T[] }} DotFilesHidden
 */

/**
 * Returns `files` without dot files, as `visibleEntries(files, false)` does,
 * looking only at the entries appended since `previous` (this function's
 * result for an earlier list) when `files` extends the list it was made from:
 * a search's list grows with every update.
 * @template {{ is_dot_file: boolean }} T
 * @param {T[]} files
 * @param {DotFilesHidden<T> | null} previous
 * @returns {DotFilesHidden<T>}
 */
export function hideDotFiles(files, previous) {
  if (previous === null || !extendsList(previous.files, files)) {
    return { files, visible: visibleEntries(files, false) };
  }
  if (previous.files.length === files.length) return { files, visible: previous.visible };
  const added = files.slice(previous.files.length);
  const shown = visibleEntries(added, false);
  if (previous.visible === previous.files && shown === added) return { files, visible: files };
  return { files, visible: previous.visible.concat(shown) };
}
