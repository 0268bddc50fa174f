// The first screen of a large listing, worked out from the compact records the
// backend sent before they are expanded: the rows that the fully sorted list
// starts with, found in one pass over the names and kinds without making a key
// or an object per entry, and what the folder holds. The whole list is expanded
// and sorted afterwards, and starts with exactly these rows.
import { expandRecords } from "../bridge/runtime.js";
import { compareNames, naturalKey } from "./sortEntries.js";

/** @typedef {import("../bridge/ipc.js").FileData} FileData */
/** @typedef {import("./sortEntries.js").Order} Order */

/**
 * Records in the compact form of a listing's answer (see `expandRecords`).
 * @typedef {{ names: string[], kinds: string, parents: string[], runs: number[], paths: any[],
 *   bytes?: any[], sizes: (number|null)[], modified: (number|null)[], types: (number|null)[],
 *   type_table: string[][] }} CompactRecords
 */

const DIR = 100; // "d"
const LOWER_CASE = 97; // "a"

// Returns whether record `index` is a folder.
const isFolder = (kinds, index) => (kinds.charCodeAt(index) | 32) === DIR;

// Returns the number record `index` sorts by in a column other than the name, NaN for none,
// as the sorted list's own keys are (`orderEntries`).
function columnKey(compact, column, index, typePlaces) {
  if (column === "size") {
    if (isFolder(compact.kinds, index)) return 0;
    const size = compact.sizes[index];
    return typeof size === "number" ? size : NaN;
  }
  if (column === "modified") {
    const time = compact.modified[index];
    return typeof time === "number" ? time : NaN;
  }
  const type = compact.types[index];
  return type === null || type === undefined ? NaN : typePlaces[type];
}

// The place of each type of the table in natural order of its description: types whose
// descriptions are the same text share their place.
function typePlaces(table) {
  const texts = [...new Set(table.map(([, description]) => description))];
  const keys = new Map(texts.map((text) => [text, naturalKey(text)]));
  texts.sort((a, b) => {
    const [ka, kb] = [keys.get(a), keys.get(b)];
    return ka < kb ? -1 : ka > kb ? 1 : a < b ? -1 : a > b ? 1 : 0;
  });
  const place = new Map(texts.map((text, index) => [text, index]));
  return table.map(([, description]) => place.get(description));
}

// Returns the comparison of two record indexes in `order`, as the sorted list orders them.
function comparison(compact, { column, descending }) {
  const { names, kinds } = compact;
  const sign = descending ? -1 : 1;
  const byName = (a, b) => compareNames(names[a], names[b]) || a - b;
  const folders = (a, b) => (isFolder(kinds, a) ? 0 : 1) - (isFolder(kinds, b) ? 0 : 1);
  if (column === "name") return (a, b) => folders(a, b) || sign * byName(a, b);
  const places = column === "type" ? typePlaces(compact.type_table) : null;
  return (a, b) => {
    const folder = folders(a, b);
    if (folder !== 0) return folder;
    const ka = columnKey(compact, column, a, places);
    const kb = columnKey(compact, column, b, places);
    // No value goes last.
    const missing = (ka !== ka ? 1 : 0) - (kb !== kb ? 1 : 0);
    if (missing !== 0) return missing;
    if (ka < kb) return -sign;
    if (ka > kb) return sign;
    return byName(a, b);
  };
}

/**
 * What the first screen of a listing needs: the indexes of the first `count`
 * records of the list shown (without dot files unless `showDotFiles`) in
 * `order`, in that order; how many rows the whole list has; and what the
 * folder holds, as the status line counts it. Takes one pass over the records,
 * keeping the best `count` so far in a heap.
 * @param {CompactRecords} compact
 * @param {Order} order
 * @param {number} count
 * @param {boolean} showDotFiles
 * @returns {{ indexes: number[], rows: number,
 *   summary: { folders: number, files: number, hidden: number } }}
 */
export function firstScreen(compact, order, count, showDotFiles) {
  const { kinds } = compact;
  const total = compact.names.length;
  let rows = 0;
  let folders = 0;
  for (let index = 0; index < total; index++) {
    const kind = kinds.charCodeAt(index);
    if (!showDotFiles && kind < LOWER_CASE) continue;
    rows++;
    if ((kind | 32) === DIR) folders++;
  }
  const summary = { folders, files: rows - folders, hidden: total - rows };
  const shown = (index) => showDotFiles || kinds.charCodeAt(index) >= LOWER_CASE;
  if (order.column === "directory") {
    const indexes = [];
    for (let index = 0; index < total && indexes.length < count; index++) {
      if (shown(index)) indexes.push(index);
    }
    return { indexes, rows, summary };
  }
  const compare = comparison(compact, order);
  // A heap whose top is the last of the best rows found so far.
  const heap = [];
  const below = (a, b) => compare(heap[a], heap[b]) > 0;
  const siftDown = (from) => {
    let at = from;
    for (;;) {
      const left = 2 * at + 1;
      if (left >= heap.length) return;
      const child = left + 1 < heap.length && below(left + 1, left) ? left + 1 : left;
      if (!below(child, at)) return;
      [heap[at], heap[child]] = [heap[child], heap[at]];
      at = child;
    }
  };
  // Whether record `index` comes before the last of the rows kept, `top`: most records do
  // not, and in name order that is told from their names alone.
  const { names } = compact;
  const sign = order.descending ? -1 : 1;
  const ahead =
    order.column === "name"
      ? (index, top) => {
          const folder = (kinds.charCodeAt(index) | 32) === DIR ? 0 : 1;
          const topFolder = (kinds.charCodeAt(top) | 32) === DIR ? 0 : 1;
          if (folder !== topFolder) return folder < topFolder;
          return sign * (compareNames(names[index], names[top]) || index - top) < 0;
        }
      : (index, top) => compare(index, top) < 0;
  for (let index = 0; index < total && count > 0; index++) {
    if (!showDotFiles && kinds.charCodeAt(index) < LOWER_CASE) continue;
    if (heap.length < count) {
      heap.push(index);
      for (let at = heap.length - 1; at > 0;) {
        const parent = (at - 1) >> 1;
        if (!below(at, parent)) break;
        [heap[at], heap[parent]] = [heap[parent], heap[at]];
        at = parent;
      }
    } else if (ahead(index, heap[0])) {
      heap[0] = index;
      siftDown(0);
    }
  }
  return { indexes: heap.sort(compare), rows, summary };
}

/**
 * Returns the records at `indexes` of `compact`, in that order, expanded as the
 * whole list is (`expandRecords`).
 * @param {CompactRecords} compact
 * @param {number[]} indexes
 * @returns {FileData[]}
 */
export function expandSome(compact, indexes) {
  const { runs } = compact;
  // Where each run of records under one parent starts.
  const starts = [];
  for (let run = 0, at = 0; run < runs.length; run += 2) {
    starts.push(at);
    at += runs[run + 1];
  }
  const parentOf = (index) => {
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (starts[middle] <= index) low = middle;
      else high = middle - 1;
    }
    return runs[2 * low];
  };
  const pairs = (list = []) => {
    const map = new Map();
    for (let i = 0; i < list.length; i += 2) map.set(list[i], list[i + 1]);
    return map;
  };
  const paths = pairs(compact.paths);
  const bytes = pairs(compact.bytes);
  const links = new Set(compact.links);
  const some = {
    names: [],
    kinds: "",
    parents: compact.parents,
    runs: [],
    paths: [],
    bytes: [],
    links: [],
    sizes: [],
    modified: [],
    types: [],
    type_table: compact.type_table,
  };
  indexes.forEach((index, at) => {
    some.names.push(compact.names[index]);
    some.kinds += compact.kinds[index];
    some.runs.push(parentOf(index), 1);
    if (paths.has(index)) some.paths.push(at, paths.get(index));
    if (bytes.has(index)) some.bytes.push(at, bytes.get(index));
    if (links.has(index)) some.links.push(at);
    some.sizes.push(compact.sizes[index]);
    some.modified.push(compact.modified[index]);
    some.types.push(compact.types[index]);
  });
  return expandRecords(some);
}
