// The folder a search match is in, relative to the folder searched.
/**
 * Returns the folder that holds search match `entry`, relative to the search's
 * start folder `start` (as the search was given it, with or without a final
 * "/"): "docs/old" for /home/ann/docs/old/notes.txt below /home/ann, and the
 * empty text for a match directly in the start folder, for the start folder
 * itself, and for any path that does not lie below the start.
 * @param {string} start
 * @param {{ name: string, full_path: string }} entry
 * @returns {string}
 */
export function resultFolder(start, entry) {
  const { name, full_path: path } = entry;
  if (!path.endsWith(name)) return "";
  const parentEnd = path.length - name.length - 1;
  if (parentEnd < 0 || path[parentEnd] !== "/") return "";
  const parent = path.slice(0, parentEnd + 1);
  const base = start.endsWith("/") ? start : `${start}/`;
  if (!parent.startsWith(base)) return "";
  return parent.slice(base.length, -1);
}
