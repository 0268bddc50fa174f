// The keys of the page's menus: Escape and Tab close a menu; the arrows, Home and
// End move the focus between its items, round at either end.

// The index to focus given the focused one and the number of items.
const MOVES = {
  ArrowDown: (index, count) => (index + 1) % count,
  ArrowUp: (index, count) => (index - 1 + count) % count,
  Home: () => 0,
  End: (_, count) => count - 1,
};

/**
 * Acts on a key pressed in the menu element `menu`, whose items are its buttons:
 * `close` for Escape and Tab, a focus move for the arrows, Home and End; a key
 * acted on goes no further.
 * @param {KeyboardEvent} event
 * @param {Element} menu
 * @param {() => void} close
 */
export function menuKeyDown(event, menu, close) {
  if (event.key === "Escape" || event.key === "Tab") {
    close();
  } else if (event.key in MOVES) {
    const items = [...menu.querySelectorAll("button")];
    const index = items.indexOf(document.activeElement);
    items[MOVES[event.key](index, items.length)].focus();
  } else {
    return;
  }
  event.preventDefault();
  event.stopPropagation();
}
