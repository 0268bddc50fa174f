// What a key press means to the explorer. Keys typed into the search field
// stay text: only the few bindings that have no meaning in a text field reach
// the explorer from there.

/**
 * One thing a key asks of the explorer:
 *   "next" "previous" "first" "last" "pageDown" "pageUp"  move the focus ring
 *   "open"          open the focused row, as a click would
 *   "parent"        open the folder holding the shown one
 *   "home"          open the home folder
 *   "back" "forward" move through the visited folders
 *   "focusSearch"   put the caret into the search field
 *   "focusList"     put the focus back on the list, leaving search results
 *   "leaveSearch"   leave search results for the folder searched
 *   "reload"        read the shown folder again
 *   "properties"    show the Properties of the focused row (Alt+Enter)
 *   { typeAhead }   move to the next row whose name starts with the typed text
 *   "toggleSelection" "extendNext" "extendPrevious" "selectAll"  change the selection
 *   "newFolder" "rename" "trash" "deletePermanently" "undo" "redo" "copy" "cut" "paste"
 *                   file operations on the selected rows (or the focused one)
 * @typedef {string | { typeAhead: string }} KeyCommand
 */

/**
 * @typedef {object} KeyPress
 * @property {string} key the KeyboardEvent's key
 * @property {boolean} [altKey]
 * @property {boolean} [ctrlKey]
 * @property {boolean} [metaKey]
 * @property {boolean} [shiftKey]
 */

const MOVES = {
  ArrowDown: "next",
  ArrowUp: "previous",
  Home: "first",
  End: "last",
  PageDown: "pageDown",
  PageUp: "pageUp",
};

// Bindings that mean the same in the list and in the search field.
function everywhere({ key, altKey, ctrlKey, metaKey, shiftKey }) {
  const control = ctrlKey && !altKey && !metaKey;
  const alt = altKey && !ctrlKey && !metaKey && !shiftKey;
  if (key === "F5" && !altKey && !ctrlKey && !metaKey) return "reload";
  if (control && (key === "r" || key === "R")) return "reload";
  if (control && !shiftKey && (key === "l" || key === "L" || key === "f" || key === "F")) {
    return "focusSearch";
  }
  if (alt && key === "ArrowLeft") return "back";
  if (alt && key === "ArrowRight") return "forward";
  if (alt && key === "ArrowUp") return "parent";
  if (alt && key === "Home") return "home";
  return null;
}

// Bindings of the list alone: in a text field these keys edit its text.
const CONTROL_KEYS = { a: "selectAll", z: "undo", y: "redo", c: "copy", x: "cut", v: "paste" };

function listOnly({ key, altKey, ctrlKey, metaKey, shiftKey }) {
  if (altKey && !ctrlKey && !metaKey && !shiftKey && key === "Enter") return "properties";
  if (altKey || metaKey) return null;
  if (ctrlKey) {
    const letter = key.length === 1 ? key.toLowerCase() : "";
    if (shiftKey) {
      if (letter === "n") return "newFolder";
      return letter === "z" ? "redo" : null;
    }
    return CONTROL_KEYS[letter] ?? null;
  }
  if (key === "F2" && !shiftKey) return "rename";
  if (key === "Delete") return shiftKey ? "deletePermanently" : "trash";
  if (key === " " && !shiftKey) return "toggleSelection";
  if (shiftKey && key === "ArrowDown") return "extendNext";
  if (shiftKey && key === "ArrowUp") return "extendPrevious";
  return null;
}

/**
 * Returns what `press` asks of the explorer, or null when the key is left to
 * the page (Tab, Space on a button, anything with other modifiers). With
 * `inField` true the key was typed into the search field, where letters,
 * Backspace, Home, End and the arrows edit text.
 * @param {KeyPress} press
 * @param {boolean} inField
 * @returns {KeyCommand | null}
 */
export function keyCommand(press, inField) {
  const shared = everywhere(press);
  if (shared) return shared;
  const own = inField ? null : listOnly(press);
  if (own) return own;
  const { key, altKey, ctrlKey, metaKey } = press;
  if (altKey || ctrlKey || metaKey) return null;
  if (inField) return key === "Escape" ? "focusList" : null;
  if (key === "Escape") return "leaveSearch";
  if (MOVES[key] && !press.shiftKey) return MOVES[key];
  if (key === "Enter") return "open";
  if (key === "Backspace") return "parent";
  if (key === "/") return "focusSearch";
  // One printable character.
  if ([...key].length === 1 && key !== " ") return { typeAhead: key };
  return null;
}

/**
 * Returns the index of the row that type-ahead text `typed` moves to among
 * `names`, searching from row `from` on and wrapping around, or -1. Case and
 * accents are ignored. Typing one letter again and again steps through the
 * names that begin with it.
 * @param {string[]} names
 * @param {number} from the first row to look at
 * @param {string} typed
 * @param {(name: string) => string} fold the folding applied to names and text
 * @returns {number}
 */
export function typeAheadIndex(names, from, typed, fold) {
  const count = names.length;
  if (count === 0 || typed === "") return -1;
  const wanted = fold(typed);
  const find = (prefix, start) => {
    for (let step = 0; step < count; step++) {
      const index = (((start + step) % count) + count) % count;
      if (fold(names[index]).startsWith(prefix)) return index;
    }
    return -1;
  };
  const found = find(wanted, from);
  if (found >= 0) return found;
  const letters = [...wanted];
  if (letters.every((letter) => letter === letters[0])) return find(letters[0], from + 1);
  return -1;
}
