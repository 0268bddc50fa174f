// How the page names a path back to the backend. A path that is not valid UTF-8 reaches the
// page as a text that may spell another file ("ERROR", or U+FFFD in place of the bad bytes),
// with its real bytes in base64 beside it ("full_path_bytes", "current_path_bytes"); every
// command that takes a path takes those bytes in place of the text, under the path's key
// followed by "Bytes" ("fullPathBytes", "pathBytes"), so they go back whenever there are any.
import { breadcrumbPath, parentPath } from "./breadcrumbPath.js";

/**
 * The arguments naming a path under `key` ("fullPath" or "path"): the text, and the real
 * path in base64 under `${key}Bytes` when there is one.
 * @param {string} key
 * @param {string} text
 * @param {string | undefined | null} bytes
 * @returns {Record<string, string>}
 */
export function pathArgs(key, text, bytes) {
  return typeof bytes === "string" ? { [key]: text, [`${key}Bytes`]: bytes } : { [key]: text };
}

/**
 * The arguments naming a listing's or search match's entry under `key`.
 * @param {string} key
 * @param {import("../bridge/ipc.js").FileData} entry
 */
export function entryPathArgs(key, entry) {
  return pathArgs(key, entry.full_path, entry.full_path_bytes);
}

/**
 * A key telling entries apart, also two whose texts show alike (several "ERROR" rows, or a
 * repaired name beside a real one): the real path where there is one, else the text. A NUL
 * never occurs in a path, so the two kinds of key never meet.
 * @param {import("../bridge/ipc.js").FileData} entry
 * @returns {string}
 */
export function entryKey(entry) {
  return typeof entry.full_path_bytes === "string"
    ? `\u0000${entry.full_path_bytes}`
    : entry.full_path;
}

// The real path's bytes as a string of one character per byte, and back. "/" is one byte
// that no bad byte sequence swallows, so the real path has a piece for every piece of the text.
const bytesOf = (base64) => atob(base64);
const base64Of = (binary) => btoa(binary);

/**
 * The "open_dir" arguments for path-bar item `index` of the folder listed as `path` (real
 * path `bytes`, if any): the text `breadcrumbPath` gives, and the same piece of the real path.
 * @param {number} index
 * @param {string} path
 * @param {string | undefined | null} bytes
 * @returns {Record<string, string>}
 */
export function breadcrumbArgs(index, path, bytes) {
  const split = (text) => (text === "" ? [""] : text.split("/"));
  const text = breadcrumbPath(index, split(path));
  if (typeof bytes !== "string") return pathArgs("fullPath", text, null);
  return pathArgs("fullPath", text, base64Of(breadcrumbPath(index, split(bytesOf(bytes)))));
}

/**
 * The "open_dir" arguments for the folder holding `path` (real path `bytes`, if any), or null
 * where `parentPath` gives none.
 * @param {string} path
 * @param {string | undefined | null} bytes
 * @returns {Record<string, string> | null}
 */
export function parentArgs(path, bytes) {
  const text = parentPath(path);
  if (text === null) return null;
  if (typeof bytes !== "string") return pathArgs("fullPath", text, null);
  return pathArgs("fullPath", text, base64Of(parentPath(bytesOf(bytes)) ?? "/"));
}
