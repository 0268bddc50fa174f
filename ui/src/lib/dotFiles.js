/**
 * Returns the entries the list shows: all of `files` when dot files are
 * shown, otherwise those whose `is_dot_file` is false.
 */
export function visibleEntries(files, showDotFiles) {
  return showDotFiles ? files : files.filter((entry) => !entry.is_dot_file);
}
