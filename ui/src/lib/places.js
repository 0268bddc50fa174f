// The sidebar's pure rules: its items from the listed places, which item holds the shown
// folder, where its keys move, whether it shows, and the keys it answers anywhere.

/** The key under which the sidebar's shown or hidden state is stored. */
export const SIDEBAR_KEY = "tarnwick.sidebar";
/** Below this window width the sidebar starts hidden unless it was chosen before. */
export const NARROW_WINDOW = 640;

/**
 * The answer of "list_places".
 * @typedef {object} Places
 * @property {{ name: string, path: string }} home
 * @property {{ kind: string, name: string, path: string }[]} folders
 * @property {{ name: string, path: string }} root
 * @property {{ name: string, path: string, exists: boolean }[]} bookmarks
 * @property {{ id: string, name: string, mount_path: string | null, can_mount: boolean,
 *   can_unmount: boolean, can_eject: boolean }[]} volumes
 */

/**
 * One item of the sidebar.
 * @typedef {object} PlaceItem
 * @property {string} key unique among the items
 * @property {string} place what `data-place` says: "home", a user folder's kind, "root",
 *   "trash", "bookmark" or "volume"
 * @property {"places" | "bookmarks" | "devices"} section the heading it stands under
 * @property {string} name what it shows
 * @property {string | null} path the folder it opens; null for the Trash and an unmounted volume
 * @property {boolean} missing a bookmark whose folder is not there
 * @property {Places["volumes"][number]} [volume] the volume of a device
 */

/**
 * Returns the sidebar's items in order: Home, the user folders, "File System", "Trash", then
 * the bookmarks, then the devices. Without places yet, Home and the others are left out but
 * the Trash is there.
 * @param {Places | null} places
 * @returns {PlaceItem[]}
 */
export function placeItems(places) {
  const items = [];
  const add = (key, place, section, name, path, extra = {}) =>
    items.push({ key, place, section, name, path, missing: false, ...extra });
  if (places !== null) {
    add("home", "home", "places", places.home.name, places.home.path);
    for (const folder of places.folders) {
      add(folder.kind, folder.kind, "places", folder.name, folder.path);
    }
    add("root", "root", "places", places.root.name, places.root.path);
  }
  add("trash", "trash", "places", "Trash", null);
  if (places === null) return items;
  places.bookmarks.forEach((bookmark, index) =>
    add(
      `bookmark:${index}:${bookmark.path}`,
      "bookmark",
      "bookmarks",
      bookmark.name,
      bookmark.path,
      {
        missing: !bookmark.exists,
      },
    ),
  );
  for (const volume of places.volumes) {
    add(`volume:${volume.id}`, "volume", "devices", volume.name, volume.mount_path, { volume });
  }
  return items;
}

// Whether folder `place` holds `path` or is it.
function holds(place, path) {
  if (place === path) return true;
  const prefix = place.endsWith("/") ? place : `${place}/`;
  return path.startsWith(prefix);
}

/**
 * Returns the key of the item that holds the shown folder: the Trash while it is shown,
 * otherwise the item whose path is the longest that is the folder or one above it; null when
 * none is (nothing listed yet).
 * @param {PlaceItem[]} items
 * @param {string} shown the shown folder's path ("" before the first listing)
 * @param {boolean} showingTrash
 * @returns {string | null}
 */
export function markedPlace(items, shown, showingTrash) {
  if (showingTrash) return items.some((item) => item.key === "trash") ? "trash" : null;
  if (shown === "") return null;
  let best = null;
  for (const item of items) {
    if (item.path === null || !holds(item.path, shown)) continue;
    if (best === null || item.path.length > best.path.length) best = item;
  }
  return best === null ? null : best.key;
}

/**
 * Returns the index the focus moves to in the sidebar for `key` from `index` among `count`
 * items (Up and Down stop at the ends), or null for a key the sidebar leaves alone.
 * @param {string} key
 * @param {number} index
 * @param {number} count
 * @returns {number | null}
 */
export function sidebarMove(key, index, count) {
  if (count === 0) return null;
  switch (key) {
    case "ArrowDown":
      return Math.min(index + 1, count - 1);
    case "ArrowUp":
      return Math.max(index - 1, 0);
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

/**
 * Returns whether the sidebar shows: as last chosen ("shown" or "hidden" stored), otherwise
 * unless the window is narrower than NARROW_WINDOW.
 * @param {string | null} stored
 * @param {number} width the window's width in pixels
 * @returns {boolean}
 */
export function sidebarShown(stored, width) {
  if (stored === "shown") return true;
  if (stored === "hidden") return false;
  return width >= NARROW_WINDOW;
}

/**
 * Returns what a key press asks of the sidebar wherever the focus is: "toggleSidebar" (F9),
 * "switchFocus" (F6), "addBookmark" (Ctrl+D), or null.
 * @param {import("./keys.js").KeyPress} press
 * @returns {"toggleSidebar" | "switchFocus" | "addBookmark" | null}
 */
export function placesKeyCommand({ key, altKey, ctrlKey, metaKey, shiftKey }) {
  if (altKey || metaKey) return null;
  if (!ctrlKey && !shiftKey && key === "F9") return "toggleSidebar";
  if (!ctrlKey && !shiftKey && key === "F6") return "switchFocus";
  if (ctrlKey && !shiftKey && (key === "d" || key === "D")) return "addBookmark";
  return null;
}
