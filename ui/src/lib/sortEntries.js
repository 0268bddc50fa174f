// The two orders of a listing: the order the directory gives, and sorted the
// way people read names: folders first, then names in natural order, ignoring
// case and accents ("file2" before "file10", "apple.txt" before "Zebra.txt").
// The sort compares keys made once per entry as plain text: a locale collator
// costs seconds on a 100,000-entry folder, these keys a fraction of that.

/** @typedef {import("../bridge/ipc.js").FileData} FileData */

const NOT_ASCII = /[^\u0000-\u007f]/;
const MARKS = /\p{M}/gu;

/**
 * Returns the text `name` is compared by: lower case, with accents and other
 * combining marks taken off ("Éclair" and "eclair" fold alike).
 * @param {string} name
 * @returns {string}
 */
export function foldName(name) {
  const plain = NOT_ASCII.test(name) ? name.normalize("NFKD").replace(MARKS, "") : name;
  return plain.toLowerCase();
}

const isDigit = (code) => code >= 48 && code <= 57;

/**
 * Returns the key `name` sorts by, so that plain text comparison of keys is
 * natural, case- and accent-blind order: the folded name with every run of
 * digits written as its length in three digits, then the number without
 * leading zeros ("file2" -> "file0012", "file10" -> "file00210"), so a longer
 * number sorts after a shorter one and "007" equals "7". Written as a loop:
 * a regular expression with a replacer takes the page's engine several times
 * as long on 100,000 names.
 * @param {string} name
 * @returns {string}
 */
export function naturalKey(name) {
  const folded = foldName(name);
  let key = "";
  let at = 0;
  while (at < folded.length) {
    let end = at;
    if (!isDigit(folded.charCodeAt(at))) {
      while (end < folded.length && !isDigit(folded.charCodeAt(end))) end++;
      key += folded.slice(at, end);
      at = end;
      continue;
    }
    while (end < folded.length && isDigit(folded.charCodeAt(end))) end++;
    while (at < end - 1 && folded.charCodeAt(at) === 48) at++;
    const length = end - at;
    key += (length < 10 ? "00" : length < 100 ? "0" : "") + length + folded.slice(at, end);
    at = end;
  }
  return key;
}

/**
 * Returns the entries of a listing in `order`: unchanged for "directory"; for
 * "name", a copy with folders first, then natural, case- and accent-blind
 * name order, names that fold alike in code-point order.
 * @param {FileData[]} files
 * @param {"directory" | "name"} order
 * @returns {FileData[]}
 */
export function orderEntries(files, order) {
  if (order !== "name") return files;
  const keyed = files.map((entry) => ({
    entry,
    folder: entry.file_type === "dir" ? 0 : 1,
    key: naturalKey(entry.name),
  }));
  const byText = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
  keyed.sort(
    (a, b) => a.folder - b.folder || byText(a.key, b.key) || byText(a.entry.name, b.entry.name),
  );
  return keyed.map(({ entry }) => entry);
}
