// The Properties dialog's texts and the permission bits it edits: pure helpers
// from what the backend read of an entry (its "read_properties" answer) and of
// a folder's count ("measure_folder").

import { modifiedTooltip } from "./dateText.js";
import { fileSizeText, itemsText } from "./sizeText.js";

// Numbers are written the same way whatever the desktop's language, with "," between thousands.
const NUMBERS = new Intl.NumberFormat("en-US");

/** The three classes of users the permission rows name, with their bits' shift. */
export const PERMISSION_CLASSES = [
  { who: "owner", label: "Owner", shift: 6 },
  { who: "group", label: "Group", shift: 3 },
  { who: "others", label: "Others", shift: 0 },
];

/** The three permissions of each class, with their bit. */
export const PERMISSION_BITS = [
  { what: "read", label: "Read", bit: 4 },
  { what: "write", label: "Write", bit: 2 },
  { what: "execute", label: "Execute", bit: 1 },
];

/**
 * Returns whether `mode` grants permission `what` to class `who`.
 * @param {number} mode
 * @param {"owner" | "group" | "others"} who
 * @param {"read" | "write" | "execute"} what
 * @returns {boolean}
 */
export function hasPermission(mode, who, what) {
  const { shift } = PERMISSION_CLASSES.find((entry) => entry.who === who);
  const { bit } = PERMISSION_BITS.find((entry) => entry.what === what);
  return (mode & (bit << shift)) !== 0;
}

/**
 * Returns `mode` with permission `what` of class `who` switched; the set-id
 * and sticky bits stay as they are.
 * @param {number} mode
 * @param {"owner" | "group" | "others"} who
 * @param {"read" | "write" | "execute"} what
 * @returns {number}
 */
export function toggledMode(mode, who, what) {
  const { shift } = PERMISSION_CLASSES.find((entry) => entry.who === who);
  const { bit } = PERMISSION_BITS.find((entry) => entry.what === what);
  return (mode ^ (bit << shift)) & 0o7777;
}

/**
 * Returns the mode as `ls -l` writes it after the type ("rwxr-x---", with s,
 * S, t and T for the set-id and sticky bits) and in octal: "rwxr-x--- (0750)".
 * @param {number} mode
 * @returns {string}
 */
export function modeText(mode) {
  const letters = [];
  for (const { shift } of PERMISSION_CLASSES) {
    letters.push(mode & (4 << shift) ? "r" : "-");
    letters.push(mode & (2 << shift) ? "w" : "-");
    letters.push(mode & (1 << shift) ? "x" : "-");
  }
  const special = [
    [0o4000, 2, "s"],
    [0o2000, 5, "s"],
    [0o1000, 8, "t"],
  ];
  for (const [bit, index, letter] of special) {
    if (mode & bit) letters[index] = letters[index] === "x" ? letter : letter.toUpperCase();
  }
  return `${letters.join("")} (${mode.toString(8).padStart(4, "0")})`;
}

/**
 * Returns a file's size in full and short: "2,607 bytes (2.6 kB)", or
 * "12 bytes" alone when the short form says the same.
 * @param {number} bytes
 * @returns {string}
 */
export function bytesText(bytes) {
  const full = bytes === 1 ? "1 byte" : `${NUMBERS.format(bytes)} bytes`;
  return bytes < 1000 ? full : `${full} (${fileSizeText(bytes, "en-US")})`;
}

/**
 * Returns a folder's size as counted so far: "2,607 bytes (2.6 kB) in 8
 * items", followed by ", counting…" while the count runs, ", stopped" when it
 * was stopped, and ", N could not be read" when some could not.
 * @param {{ items: number, bytes: number, unreadable: number }} measure
 * @param {"running" | "done" | "stopped"} progress
 * @returns {string}
 */
export function folderSizeText({ items, bytes, unreadable }, progress) {
  let text = `${bytesText(bytes)} in ${itemsText(items)}`;
  if (unreadable > 0) text += `, ${NUMBERS.format(unreadable)} could not be read`;
  if (progress === "running") text += ", counting…";
  if (progress === "stopped") text += ", stopped";
  return text;
}

/**
 * Returns the type line: "Plain text document (text/plain)".
 * @param {{ description: string, mime: string }} properties
 * @returns {string}
 */
export function typeText({ description, mime }) {
  return description && description !== mime ? `${description} (${mime})` : mime;
}

/**
 * Returns an owner's or group's line: its name, or its number when the system
 * has no name for it.
 * @param {string | null} name
 * @param {number} id
 * @returns {string}
 */
export function idText(name, id) {
  return name ?? String(id);
}

/**
 * Returns a link's target line: the target, and " (which does not exist)"
 * when nothing is there.
 * @param {{ link_target: string | null, target_exists: boolean }} properties
 * @returns {string}
 */
export function linkTargetText({ link_target: target, target_exists: exists }) {
  if (target === null) return "";
  return exists ? target : `${target} (which does not exist)`;
}

/**
 * Returns a time with its date and seconds, as the list's tooltips write it.
 * @param {number} ms
 * @param {{ locale?: string, timeZone?: string }} [options]
 * @returns {string}
 */
export function fullTimeText(ms, options) {
  return modifiedTooltip(ms, options);
}
