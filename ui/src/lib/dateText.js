// The Modified column's texts: a short date that says more the further back it
// lies ("14:05" today, "3 Dec" this year, "3 Dec 2024" before), and the exact
// date and time with seconds for the tooltip, in the user's locale.

import { MISSING } from "./sizeText.js";

/**
 * @typedef {object} DateOptions
 * @property {string | string[]} [locale] the page's language when not given
 * @property {string} [timeZone] the system's time zone when not given
 */

// The calendar day of a moment in a time zone, as "YYYY-MM-DD".
function dayOf(ms, timeZone) {
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone,
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
  }).formatToParts(new Date(ms));
  const part = (type) => parts.find((p) => p.type === type).value;
  return `${part("year")}-${part("month")}-${part("day")}`;
}

const usable = (ms) => typeof ms === "number" && Number.isFinite(ms) && Math.abs(ms) <= 8.64e15;

/**
 * Returns the short text of a modification time `ms` (milliseconds since
 * 1970) seen at `now`: the time alone for today, day and month for an earlier
 * day of this year, day, month and year for anything else (an earlier year, or
 * a day after today); MISSING for null.
 * @param {number | null | undefined} ms
 * @param {number} now
 * @param {DateOptions} [options]
 * @returns {string}
 */
export function modifiedText(ms, now, { locale, timeZone } = {}) {
  if (!usable(ms)) return MISSING;
  const day = dayOf(ms, timeZone);
  const today = dayOf(now, timeZone);
  const date = new Date(ms);
  if (day === today) {
    // A 24-hour clock writes "09:05", a 12-hour one "9:05 AM".
    const clock = new Intl.DateTimeFormat(locale, { hour: "numeric" }).resolvedOptions().hourCycle;
    const hour = clock === "h23" || clock === "h24" ? "2-digit" : "numeric";
    return new Intl.DateTimeFormat(locale, { timeZone, hour, minute: "2-digit" }).format(date);
  }
  const sameYear = day.slice(0, 4) === today.slice(0, 4) && day < today;
  return new Intl.DateTimeFormat(locale, {
    timeZone,
    day: "numeric",
    month: "short",
    ...(sameYear ? {} : { year: "numeric" }),
  }).format(date);
}

/**
 * Returns the exact date and time of `ms`, with seconds, for a tooltip
 * ("3 Dec 2024, 14:05:09" in British English); MISSING for null.
 * @param {number | null | undefined} ms
 * @param {DateOptions} [options]
 * @returns {string}
 */
export function modifiedTooltip(ms, { locale, timeZone } = {}) {
  if (!usable(ms)) return MISSING;
  return new Intl.DateTimeFormat(locale, {
    timeZone,
    dateStyle: "medium",
    timeStyle: "medium",
  }).format(new Date(ms));
}
