// The hook behind the sidebar: it asks for the places and the Trash's count, asks again when
// the backend says they changed, remembers whether the sidebar shows, answers F9, F6 and
// Ctrl+D, and hands the sidebar its items and intents.
import { useCallback, useEffect, useMemo, useState } from "preact/hooks";
import { invoke, listen } from "../bridge/ipc.js";
import {
  SIDEBAR_KEY,
  markedPlace,
  placeItems,
  placesKeyCommand,
  sidebarShown,
} from "../lib/places.js";
import { bookmarkAddedText, placeFailureText } from "../lib/statusText.js";
import { storeValue, storedValue } from "../model/explorerEffects.js";

/** @typedef {import("../lib/places.js").PlaceItem} PlaceItem */

/**
 * What `usePlaces` hands the sidebar.
 * @typedef {object} PlacesView
 * @property {boolean} shown whether the sidebar shows
 * @property {PlaceItem[]} items its items, in order
 * @property {string | null} marked the key of the item holding the shown folder
 * @property {number | null} trashCount the items in the Trash; null when unknown
 * @property {boolean} trashOpens whether the Trash item can open the Trash
 * @property {{ item: PlaceItem, x: number, y: number } | null} menu the item menu open
 * @property {string | null} renaming the key of the bookmark whose name is being edited
 * @property {(item: PlaceItem) => void} open opens an item's place
 * @property {(item: PlaceItem, x: number, y: number) => void} showMenu opens an item's menu
 * @property {() => void} closeMenu
 * @property {(item: PlaceItem) => void} startRename opens the name field of a bookmark
 * @property {(item: PlaceItem, name: string) => void} rename renames a bookmark
 * @property {() => void} cancelRename
 * @property {(item: PlaceItem) => void} remove removes a bookmark
 * @property {(item: PlaceItem, action: "mount" | "unmount" | "eject") => void} volume acts on
 *   a device
 */

// The explorer's list row to put the focus on when F6 leaves the sidebar.
function focusList() {
  const rows = document.querySelector(".file-wrapper");
  const row =
    rows?.querySelector(':scope > button[data-index][tabindex="0"]') ??
    rows?.querySelector(":scope > button[data-index]") ??
    rows?.querySelector(":scope > button[data-parent]");
  row?.focus();
}

// Puts the focus on the sidebar's item that takes it.
function focusSidebar() {
  document.querySelector('.sidebar button[data-place][tabindex="0"]')?.focus();
}

/**
 * Owns the sidebar's state. `explorer` gives the shown folder (`currentPath`), opens folders
 * (`openFolder`), shows texts in the status line (`tellStatus`), and, where the Trash can be
 * shown, `openTrash` and `showingTrash`.
 * @param {import("./useExplorer.js").Explorer & Record<string, any>} explorer
 * @returns {PlacesView}
 */
export function usePlaces(explorer) {
  const [places, setPlaces] = useState(null);
  const [trashCount, setTrashCount] = useState(null);
  const [shown, setShown] = useState(() =>
    sidebarShown(storedValue(SIDEBAR_KEY), window.innerWidth),
  );
  const [menu, setMenu] = useState(null);
  const [renaming, setRenaming] = useState(null);
  const { tellStatus, openFolder, openTrash, goHome } = explorer;
  const shownPath = explorer.currentPath.join("/");

  const refresh = useCallback(() => {
    invoke("list_places").then(setPlaces, (failure) =>
      tellStatus(placeFailureText("bookmark", "", failure), true),
    );
    invoke("count_trash").then(
      (answer) => setTrashCount(typeof answer?.items === "number" ? answer.items : null),
      () => setTrashCount(null),
    );
  }, [tellStatus]);

  const addBookmark = useCallback(
    (path) => {
      if (path === "") return;
      invoke("add_bookmark", { path }).then(
        (added) => {
          tellStatus(bookmarkAddedText(path, added === true), false);
          refresh();
        },
        (failure) => tellStatus(placeFailureText("bookmark", path, failure), true),
      );
    },
    [tellStatus, refresh],
  );

  useEffect(() => {
    let unlisten = null;
    let gone = false;
    // The places are asked for once the page listens for their changes, so none is missed.
    listen("places-changed", refresh).then(
      (remove) => {
        if (gone) return remove();
        unlisten = remove;
        refresh();
      },
      (failure) => {
        console.log(failure);
        refresh();
      },
    );
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [refresh]);

  useEffect(() => {
    /** @param {KeyboardEvent} event */
    const onKey = (event) => {
      if (event.defaultPrevented || event.isComposing) return;
      const command = placesKeyCommand(event);
      if (command === null) return;
      event.preventDefault();
      if (command === "toggleSidebar") {
        setShown((was) => {
          storeValue(SIDEBAR_KEY, was ? "hidden" : "shown");
          return !was;
        });
      } else if (command === "switchFocus") {
        const inSidebar =
          event.target instanceof Element && event.target.closest(".sidebar") !== null;
        if (inSidebar) focusList();
        else focusSidebar();
      } else {
        addBookmark(shownPath);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [addBookmark, shownPath]);

  const items = useMemo(() => placeItems(places), [places]);
  const showingTrash = explorer.showingTrash === true;

  // The Trash's count follows the Trash shown, read again after each of its operations.
  const trashRows = showingTrash ? explorer.entries : null;
  useEffect(() => {
    if (trashRows === null) return;
    invoke("count_trash").then(
      (answer) => setTrashCount(typeof answer?.items === "number" ? answer.items : null),
      () => setTrashCount(null),
    );
  }, [trashRows]);

  const intents = useMemo(
    () => ({
      open: (item) => {
        if (item.place === "trash") {
          openTrash?.();
        } else if (item.place === "home") {
          goHome();
        } else if (item.path !== null) {
          openFolder(item.path);
        } else if (item.volume?.can_mount) {
          invoke("mount_volume", { id: item.volume.id }).then(refresh, (failure) =>
            tellStatus(placeFailureText("mount", item.name, failure), true),
          );
        }
      },
      showMenu: (item, x, y) => setMenu({ item, x, y }),
      closeMenu: () => setMenu(null),
      startRename: (item) => setRenaming(item.key),
      cancelRename: () => setRenaming(null),
      rename: (item, name) => {
        setRenaming(null);
        invoke("rename_bookmark", { path: item.path, name }).then(refresh, (failure) =>
          tellStatus(placeFailureText("bookmark", item.name, failure), true),
        );
      },
      remove: (item) =>
        invoke("remove_bookmark", { path: item.path }).then(refresh, (failure) =>
          tellStatus(placeFailureText("bookmark", item.name, failure), true),
        ),
      volume: (item, action) =>
        invoke(`${action}_volume`, { id: item.volume.id }).then(refresh, (failure) =>
          tellStatus(placeFailureText(action, item.name, failure), true),
        ),
    }),
    [goHome, openFolder, openTrash, refresh, tellStatus],
  );

  return {
    shown,
    items,
    marked: markedPlace(items, shownPath, showingTrash),
    trashCount,
    trashOpens: typeof openTrash === "function",
    menu,
    renaming,
    ...intents,
  };
}
