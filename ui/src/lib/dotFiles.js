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
 * A list without its dot files, with the list it was made from and how many
 * entries that list held then (a search's list grows in place).
 * @template T
 * @typedef {{ files: T[], seen: number, visible: T[] }} DotFilesHidden
 */

/**
 * Returns `files` without dot files, as `visibleEntries(files, false)` does,
 * looking only at the entries appended since `previous` (this function's
 * result for an earlier list) when `files` extends the list it was made from:
 * a search's list grows with every update, as the same array or a longer
 * copy. While no dot file came, the result is `files` itself, growing with it.
 * @template {{ is_dot_file: boolean }} T
 * @param {T[]} files
 * @param {DotFilesHidden<T> | null} previous
 * @returns {DotFilesHidden<T>}
 */
export function hideDotFiles(files, previous) {
  const seen = files.length;
  const grown =
    previous !== null &&
    (previous.files === files ||
      (previous.seen === previous.files.length && extendsList(previous.files, files)));
  if (!grown) return { files, seen, visible: visibleEntries(files, false) };
  if (previous.seen === seen) return previous.files === files ? previous : { ...previous, files };
  const added = files.slice(previous.seen);
  const shown = visibleEntries(added, false);
  if (previous.visible === previous.files && shown === added)
    return { files, seen, visible: files };
  // The entries shown before: the first of `files` when none were hidden then.
  const before =
    previous.visible === previous.files ? files.slice(0, previous.seen) : previous.visible;
  return { files, seen, visible: before.concat(shown) };
}
