// The Size column's texts: a file's size in units of 1000 as desktop file
// managers write it, a folder's number of entries, and a dash for what could
// not be read.

/** What a cell shows when its value could not be read. */
export const MISSING = "\u2014";

const UNITS = ["kB", "MB", "GB", "TB", "PB", "EB"];

/**
 * Returns a file's size as text: "0 bytes", "1 byte", "532 bytes", then one
 * decimal in the largest unit of 1000 that keeps the number below 1000
 * ("1.2 kB", "45.3 MB", "2.1 GB"), the decimal sign as `locale` writes it;
 * MISSING for null.
 * @param {number | null | undefined} bytes
 * @param {string | string[]} [locale] the page's language when not given
 * @returns {string}
 */
export function fileSizeText(bytes, locale) {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes) || bytes < 0) {
    return MISSING;
  }
  if (bytes < 1000) return bytes === 1 ? "1 byte" : `${bytes} bytes`;
  const format = new Intl.NumberFormat(locale, {
    minimumFractionDigits: 1,
    maximumFractionDigits: 1,
    useGrouping: false,
  });
  let value = bytes / 1000;
  let unit = 0;
  // Move up a unit also when rounding to one decimal would reach 1000.
  while (unit < UNITS.length - 1 && Math.round(value * 10) >= 10000) {
    value /= 1000;
    unit += 1;
  }
  return `${format.format(value)} ${UNITS[unit]}`;
}

// Counts are written the same way whatever the desktop's language, with "," between thousands.
const COUNTS = new Intl.NumberFormat("en-US");

/**
 * Returns "1 item" or "N items", N with "," between thousands.
 * @param {number} count
 * @returns {string}
 */
export function itemsText(count) {
  return count === 1 ? "1 item" : `${COUNTS.format(count)} items`;
}

/**
 * Returns a folder's number of entries as text: "Empty", "1 item",
 * "12 items", "12,345 items"; MISSING for null (not counted, or not readable).
 * @param {number | null | undefined} count
 * @returns {string}
 */
export function itemCountText(count) {
  if (count === null || count === undefined || !Number.isFinite(count) || count < 0) {
    return MISSING;
  }
  return count === 0 ? "Empty" : itemsText(count);
}
