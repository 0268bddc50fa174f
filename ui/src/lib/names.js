// Names the page proposes and the part of a name an inline field selects.

/** The name a new folder is offered first. */
export const NEW_FOLDER_NAME = "New folder";

/**
 * Returns the first of "New folder", "New folder 2", "New folder 3", ... not
 * among `taken`.
 * @param {Iterable<string>} taken the names in the folder
 * @returns {string}
 */
export function freeFolderName(taken) {
  const names = new Set(taken);
  if (!names.has(NEW_FOLDER_NAME)) return NEW_FOLDER_NAME;
  for (let number = 2; ; number++) {
    const name = `${NEW_FOLDER_NAME} ${number}`;
    if (!names.has(name)) return name;
  }
}

/**
 * Returns where the part of `name` before its extension ends: the whole name
 * for a folder or a name whose only dot leads it (".profile").
 * @param {string} name
 * @param {boolean} isFolder
 * @returns {number}
 */
export function stemEnd(name, isFolder) {
  if (isFolder) return name.length;
  const dot = name.lastIndexOf(".");
  return dot > 0 ? dot : name.length;
}

/**
 * Returns the last part of absolute path `path`.
 * @param {string} path
 * @returns {string}
 */
export function baseName(path) {
  return path.slice(path.lastIndexOf("/") + 1);
}

/**
 * Returns the folder holding absolute path `path` ("/" for "/a").
 * @param {string} path
 * @returns {string}
 */
export function folderOf(path) {
  return path.slice(0, path.lastIndexOf("/")) || "/";
}

/**
 * Returns the "file://" address of absolute path `path`, every piece percent-encoded, as
 * other programs read a dragged file.
 * @param {string} path
 * @returns {string}
 */
export function fileAddress(path) {
  return `file://${path.split("/").map(encodeURIComponent).join("/")}`;
}
