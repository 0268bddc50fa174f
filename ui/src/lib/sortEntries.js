// The orders of a list: the order the directory gives, or sorted by one column
// (name, size, modified, type), folders first. Names go the way people read
// them: natural order, ignoring case and accents ("file2" before "file10",
// "apple.txt" before "Zebra.txt"). The sort compares keys made once per entry:
// a locale collator costs seconds on a 100,000-entry folder, these keys a
// fraction of that, and a list's name order is worked out once for all columns.

import { mergeSortSteps } from "./mergeSort.js";

/** @typedef {import("../bridge/ipc.js").FileData} FileData */

// The names whose keys are worked out between two yields of a sort in slices.
const KEYS_PER_SLICE = 8192;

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
const DIGIT = /[0-9]/;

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
  if (!DIGIT.test(folded)) return folded;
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

const byText = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

// Where the digit run of `text` starting at `at` ends. This and `compareAsciiKeys` test for
// digits in place: the first screen of a large folder runs them before the engine has
// compiled them well, when every call costs.
function digitsEnd(text, at) {
  let end = at;
  for (let code = text.charCodeAt(end); code >= 48 && code <= 57; code = text.charCodeAt(end)) {
    end++;
  }
  return end;
}

// Compares the keys of two names made of ASCII characters as far as they are
// read, without making the keys: -1 or 1, 0 when the keys are equal, or NaN
// when a character beyond ASCII comes before the keys differ (its folding may
// join or drop characters, so only the whole keys can tell).
function compareAsciiKeys(a, b) {
  // The same ASCII characters fold alike: the keys first differ at or after the start of
  // the digit run, if any, that reaches the first character that differs.
  const shorter = Math.min(a.length, b.length);
  let i = 0;
  while (i < shorter) {
    const code = a.charCodeAt(i);
    if (code !== b.charCodeAt(i) || code > 127) break;
    i++;
  }
  for (let code = a.charCodeAt(i - 1); i > 0 && code >= 48 && code <= 57;) {
    i--;
    code = a.charCodeAt(i - 1);
  }
  let j = i;
  for (;;) {
    if (i === a.length || j === b.length) {
      return i === a.length ? (j === b.length ? 0 : -1) : 1;
    }
    const ca = a.charCodeAt(i);
    const cb = b.charCodeAt(j);
    if (ca > 127 || cb > 127) return NaN;
    const da = ca >= 48 && ca <= 57;
    const db = cb >= 48 && cb <= 57;
    if (da && db) {
      const endA = digitsEnd(a, i);
      const endB = digitsEnd(b, j);
      // A run followed by a character beyond ASCII may go on after folding.
      if (
        (endA < a.length && a.charCodeAt(endA) > 127) ||
        (endB < b.length && b.charCodeAt(endB) > 127)
      ) {
        return NaN;
      }
      while (i < endA - 1 && a.charCodeAt(i) === 48) i++;
      while (j < endB - 1 && b.charCodeAt(j) === 48) j++;
      const lengthA = endA - i;
      const lengthB = endB - j;
      // A length of four digits or more is written longer in the key: whole keys compare it.
      if (lengthA > 999 || lengthB > 999) return NaN;
      if (lengthA !== lengthB) return lengthA < lengthB ? -1 : 1;
      for (; i < endA; i++, j++) {
        const digitA = a.charCodeAt(i);
        const digitB = b.charCodeAt(j);
        if (digitA !== digitB) return digitA < digitB ? -1 : 1;
      }
      continue;
    }
    // A digit run's key starts with a digit, which any other character is above or below.
    const la = da ? 48 : ca >= 65 && ca <= 90 ? ca + 32 : ca;
    const lb = db ? 48 : cb >= 65 && cb <= 90 ? cb + 32 : cb;
    if (la !== lb) return la < lb ? -1 : 1;
    i++;
    j++;
  }
}

/**
 * Compares two names as the list's name order does: by `naturalKey`, then, for
 * names whose keys are equal, by code points. Names made of ASCII characters
 * are compared in place, without making their keys.
 * @param {string} a
 * @param {string} b
 * @returns {number} negative, 0 or positive
 */
export function compareNames(a, b) {
  const keys = compareAsciiKeys(a, b);
  if (keys === keys) return keys || byText(a, b);
  return byText(naturalKey(a), naturalKey(b)) || byText(a, b);
}

/**
 * The order a list is shown in: the directory's own order, or sorted by one
 * column, folders first either way round.
 * @typedef {{ column: "directory" | "name" | "size" | "modified" | "type", descending: boolean }} Order
 */

/** The columns a list can be sorted by, in the order their headers stand. */
export const COLUMNS = Object.freeze(["name", "size", "modified", "type"]);

/** The order of a first run: by name, folders first. */
export const FIRST_ORDER = Object.freeze({ column: "name", descending: false });

/** The order the directory gives, unsorted. */
export const DIRECTORY_ORDER = Object.freeze({ column: "directory", descending: false });

// Names and types read best A to Z first; sizes and times largest and newest first.
const FIRST_DESCENDING = { name: false, size: true, modified: true, type: false };

/**
 * Returns the order a click on the header of `column` chooses after `order`:
 * the same column reversed, or another column in its first direction.
 * @param {Order} order
 * @param {string} column
 * @returns {Order}
 */
export function clickedOrder(order, column) {
  if (order.column === column) return { column, descending: !order.descending };
  return { column, descending: FIRST_DESCENDING[column] ?? false };
}

/**
 * Returns an order as the text it is stored as: "directory", or the column
 * with "-descending" after it when reversed ("size-descending").
 * @param {Order} order
 * @returns {string}
 */
export function orderText(order) {
  return order.descending ? `${order.column}-descending` : order.column;
}

/**
 * Returns the order stored as `text`, FIRST_ORDER when there is none or it
 * names no order.
 * @param {string | null} text
 * @returns {Order}
 */
export function parseOrder(text) {
  if (text === "directory") return DIRECTORY_ORDER;
  const match = /^(name|size|modified|type)(-descending)?$/.exec(text ?? "");
  return match ? { column: match[1], descending: match[2] !== undefined } : FIRST_ORDER;
}

// Each list sorted by name once: its entries' positions in name order, reused
// for every other column, whose ties go by name.
const nameRanks = new WeakMap();

// The work of sorting a list, as steps: a generator that yields now and then
// when `sliced` (so that a long list can be sorted a slice at a time) and
// returns its result; `sortPositions` puts `positions` in the order of
// `compare`.
function* sortPositions(positions, compare, sliced) {
  if (sliced) yield* mergeSortSteps(positions, compare);
  else positions.sort(compare);
}

function* rankByName(files, sliced) {
  let ranks = nameRanks.get(files);
  if (ranks !== undefined && ranks.length === files.length) return ranks;
  const count = files.length;
  const keys = new Array(count);
  for (let index = 0; index < count; index++) {
    keys[index] = naturalKey(files[index].name);
    if (sliced && index % KEYS_PER_SLICE === KEYS_PER_SLICE - 1) yield;
  }
  const order = new Uint32Array(count);
  for (let index = 0; index < count; index++) order[index] = index;
  yield* sortPositions(
    order,
    (a, b) => byText(keys[a], keys[b]) || byText(files[a].name, files[b].name) || a - b,
    sliced,
  );
  ranks = new Uint32Array(count);
  for (let position = 0; position < count; position++) ranks[order[position]] = position;
  nameRanks.set(files, ranks);
  return ranks;
}

// The text of the last column: a Trash item's original location, any other entry's type.
function lastColumnText(entry) {
  return "original_path" in entry ? entry.original_path : entry.type?.description;
}

// The number each entry sorts by in `column`, NaN where it has none (it goes last).
function columnKeys(files, column, ranks) {
  const count = files.length;
  const keys = new Float64Array(count);
  if (column === "name") {
    keys.set(ranks);
    return keys;
  }
  if (column === "type") {
    // Every distinct description (or original location) once, in natural order.
    const texts = new Map();
    for (const entry of files) {
      const text = lastColumnText(entry);
      if (typeof text === "string" && !texts.has(text)) texts.set(text, naturalKey(text));
    }
    const sorted = [...texts.keys()].sort((a, b) => {
      const [ka, kb] = [texts.get(a), texts.get(b)];
      return ka < kb ? -1 : ka > kb ? 1 : a < b ? -1 : a > b ? 1 : 0;
    });
    const place = new Map(sorted.map((text, index) => [text, index]));
    for (let index = 0; index < count; index++) {
      const text = lastColumnText(files[index]);
      keys[index] = typeof text === "string" ? place.get(text) : NaN;
    }
    return keys;
  }
  for (let index = 0; index < count; index++) {
    const entry = files[index];
    // A folder's own size says nothing of what it holds: folders go by name.
    const value = column === "size" ? (entry.file_type === "dir" ? 0 : entry.size) : entry.modified;
    keys[index] = typeof value === "number" ? value : NaN;
  }
  return keys;
}

/**
 * Returns the entries of a list in `order`: unchanged for directory order;
 * otherwise a copy with folders first, then by the column, reversed when
 * descending, entries without a value in it last, ties in name order. Names
 * go in natural, case- and accent-blind order, names that fold alike in
 * code-point order; sizes sort files only, folders among themselves by name.
 * Every key is worked out once per entry and the sort compares numbers only.
 * @param {FileData[]} files
 * @param {Order | "directory" | "name"} order
 * @returns {FileData[]}
 */
export function orderEntries(files, order) {
  const steps = orderSteps(files, order, false);
  let step = steps.next();
  while (!step.done) step = steps.next();
  return step.value;
}

/**
 * Sorts as `orderEntries` does, a slice at a time: a generator that yields
 * after each slice of about the same work (a few milliseconds) and returns
 * the sorted list, for lists too long to sort between two frames.
 * @param {FileData[]} files
 * @param {Order} order
 * @returns {Generator<void, FileData[], void>}
 */
export function orderInSlices(files, order) {
  return orderSteps(files, order, true);
}

function* orderSteps(files, order, sliced) {
  const { column, descending } =
    typeof order === "string" ? { column: order, descending: false } : order;
  if (column === "directory" || !COLUMNS.includes(column)) return files;
  const count = files.length;
  const ranks = yield* rankByName(files, sliced);
  const keys = columnKeys(files, column, ranks);
  const folders = new Uint8Array(count);
  for (let index = 0; index < count; index++) {
    folders[index] = files[index].file_type === "dir" ? 0 : 1;
  }
  const sign = descending ? -1 : 1;
  const positions = new Uint32Array(count);
  for (let index = 0; index < count; index++) positions[index] = index;
  yield* sortPositions(
    positions,
    (a, b) => {
      const folder = folders[a] - folders[b];
      if (folder !== 0) return folder;
      const ka = keys[a];
      const kb = keys[b];
      // NaN, no value, goes last.
      const missing = (ka !== ka ? 1 : 0) - (kb !== kb ? 1 : 0);
      if (missing !== 0) return missing;
      if (ka < kb) return -sign;
      if (ka > kb) return sign;
      return ranks[a] - ranks[b];
    },
    sliced,
  );
  const sorted = new Array(count);
  for (let position = 0; position < count; position++)
    sorted[position] = files[positions[position]];
  return sorted;
}
