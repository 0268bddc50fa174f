// A name as the list draws it: every character as it is, except control
// characters, which would draw as nothing or as a space and make two names look
// alike; each is written out as an escape ("\n", "\t", "\x1b") to be dimmed.

const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
const NAMED = { "\n": "\\n", "\t": "\\t", "\r": "\\r" };

/**
 * Returns the escape a control character is drawn as: "\n", "\t", "\r", or
 * "\x" and two hex digits ("\x1b", "\x7f", "\x85").
 * @param {string} character
 * @returns {string}
 */
export function controlEscape(character) {
  return NAMED[character] ?? `\\x${character.charCodeAt(0).toString(16).padStart(2, "0")}`;
}

/**
 * Returns `name` in pieces to draw: runs of plain text (`control` false) and,
 * for each control character, its escape (`control` true). A name without
 * control characters is one piece, itself.
 * @param {string} name
 * @returns {{ text: string, control: boolean }[]}
 */
export function nameParts(name) {
  if (!CONTROL.test(name)) return [{ text: name, control: false }];
  const parts = [];
  let plain = "";
  for (const character of name) {
    if (CONTROL.test(character)) {
      if (plain !== "") parts.push({ text: plain, control: false });
      plain = "";
      parts.push({ text: controlEscape(character), control: true });
    } else {
      plain += character;
    }
  }
  if (plain !== "") parts.push({ text: plain, control: false });
  return parts;
}
