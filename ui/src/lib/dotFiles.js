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
