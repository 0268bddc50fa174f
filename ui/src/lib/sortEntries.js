// The two orders of a listing: the order the directory gives, and sorted the
// way people read names: folders first, then names in natural order, ignoring
// case and accents ("file2" before "file10", "apple.txt" before "Zebra.txt").
// The sort works on folded keys made once per entry: a locale collator costs
// several seconds on a 100,000-entry folder, this a small part of one.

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
 * Compares two folded names in natural order: runs of digits compare as
 * numbers ("2" before "10", "007" equal to "7"), everything else by code
 * point.
 * @param {string} a
 * @param {string} b
 * @returns {number}
 */
export function compareNatural(a, b) {
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    const x = a.charCodeAt(i);
    const y = b.charCodeAt(j);
    if (isDigit(x) && isDigit(y)) {
      let endA = i;
      let endB = j;
      while (endA < a.length && isDigit(a.charCodeAt(endA))) endA++;
      while (endB < b.length && isDigit(b.charCodeAt(endB))) endB++;
      while (i < endA - 1 && a.charCodeAt(i) === 48) i++;
      while (j < endB - 1 && b.charCodeAt(j) === 48) j++;
      const lengths = endA - i - (endB - j);
      if (lengths !== 0) return lengths;
      for (; i < endA; i++, j++) {
        const digits = a.charCodeAt(i) - b.charCodeAt(j);
        if (digits !== 0) return digits;
      }
      continue;
    }
    if (x !== y) return x - y;
    i++;
    j++;
  }
  return a.length - i - (b.length - j);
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
    key: foldName(entry.name),
  }));
  keyed.sort(
    (a, b) =>
      a.folder - b.folder ||
      compareNatural(a.key, b.key) ||
      (a.entry.name < b.entry.name ? -1 : a.entry.name > b.entry.name ? 1 : 0),
  );
  return keyed.map(({ entry }) => entry);
}
