// How the page names a path back to the backend. A path that is not valid UTF-8 reaches the
// page as a text that may spell another file ("ERROR", or U+FFFD in place of the bad bytes),
// with its real bytes in base64 beside it ("full_path_bytes", "current_path_bytes"); every
// command that takes a path takes those bytes in place of the text, under the path's key
// followed by "Bytes" ("fullPathBytes", "pathBytes"), so they go back whenever there are any.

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
