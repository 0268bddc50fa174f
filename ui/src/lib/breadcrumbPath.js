// Path arithmetic of the path bar and the parent folder.
/**
 * Returns the directory path that the path-bar item at `index` stands for:
 * the pieces up to and including that one, joined with "/" and ending in
 * "/"; the root ("/") for index 0, the empty piece before the first "/".
 * Each item leads to its own position, even where names repeat.
 * @param {number} index
 * @param {string[]} pieces a path split at every "/"
 * @returns {string}
 */
export function breadcrumbPath(index, pieces) {
  if (index <= 0) return "/";
  return `${pieces.slice(0, index + 1).join("/")}/`;
}

/**
 * Returns the folder that holds `path`, or null for the root and for a path
 * with no "/" at all; a trailing "/" is not a piece of its own.
 * @param {string} path
 * @returns {string | null}
 */
export function parentPath(path) {
  const trimmed = path.length > 1 && path.endsWith("/") ? path.slice(0, -1) : path;
  const slash = trimmed.lastIndexOf("/");
  if (slash < 0 || trimmed === "/") return null;
  return slash === 0 ? "/" : trimmed.slice(0, slash);
}
