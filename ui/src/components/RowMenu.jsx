// The menu a row opens on a right click or the menu key (open it, rename it, copy or cut it,
// paste into a folder, move it to the trash, delete it, copy its path, open it with another
// application or in the terminal, show its Properties), and the menu of the list's empty area
// (a new folder, paste, the terminal).
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { menuKeyDown } from "../lib/menuKeys.js";
import { menuPosition } from "../lib/menuPosition.js";
import { OpenWithMenu } from "./OpenWithMenu.jsx";

// The items of a row's menu after "Open": the file commands handed to `command`.
const ROW_COMMANDS = [
  ["rename", "Rename"],
  ["copy", "Copy"],
  ["cut", "Cut"],
  ["paste", "Paste into folder", (entry) => entry.file_type === "dir"],
  ["trash", "Move to Trash"],
  ["deletePermanently", "Delete permanently"],
];
// A Trash item's menu after "Open".
const TRASH_ROW_COMMANDS = [
  ["restoreFromTrash", "Restore"],
  ["deleteFromTrash", "Delete permanently"],
];
// The items of the list's own menu.
const LIST_COMMANDS = [
  ["newFolder", "New folder"],
  ["paste", "Paste"],
];
// The items of the Trash's own menu.
const TRASH_LIST_COMMANDS = [["emptyTrash", "Empty Trash"]];

/**
 * The menu of one row, opened at a point: "Open" acts as a click on the row,
 * the file commands go to `command` with the row's entry, and "Copy path"
 * puts the row's full path on the clipboard. Without an entry it is the
 * list's menu: "New folder" and "Paste". In the Trash (`trash`) a row's
 * commands are "Restore" and "Delete permanently", the list's "Empty Trash".
 * Elsewhere, with `desktop` (see `useDesktopActions`) a file's menu has "Open
 * With", a folder's and the list's "Open in Terminal" (the list's in
 * `folder`); with `showProperties` every row's menu ends in "Properties". The
 * first item has the focus; Up, Down, Home and End move it, Enter chooses, and
 * Escape, Tab, a click elsewhere, a scroll or leaving the window close the menu.
 */
export function RowMenu({
  menu,
  openEntry,
  copyPath,
  command = () => {},
  close,
  trash = false,
  desktop: desktopActions = null,
  folder = "",
  showProperties: propertiesAction = null,
}) {
  const rowCommands = trash ? TRASH_ROW_COMMANDS : ROW_COMMANDS;
  const listCommands = trash ? TRASH_LIST_COMMANDS : LIST_COMMANDS;
  // The Trash's items are opened with nothing else and have no Properties here.
  const desktop = trash ? null : desktopActions;
  const showProperties = trash ? null : propertiesAction;
  const element = useRef(null);
  const [openWithShown, setOpenWithShown] = useState(false);
  const [place, setPlace] = useState({ left: menu.x, top: menu.y });

  useLayoutEffect(() => {
    const opener = document.activeElement;
    const node = element.current;
    setPlace(
      menuPosition({
        x: menu.x,
        y: menu.y,
        width: node.offsetWidth,
        height: node.offsetHeight,
        viewportWidth: window.innerWidth,
        viewportHeight: window.innerHeight,
      }),
    );
    node.querySelector("button").focus();
    // The focus goes back where it was when the menu held it to the end.
    return () => {
      if (node.contains(document.activeElement) && opener?.isConnected) opener.focus();
    };
  }, [menu]);

  useEffect(() => {
    const closeOutside = (event) => {
      if (!element.current.contains(event.target)) close();
    };
    document.addEventListener("mousedown", closeOutside, true);
    window.addEventListener("scroll", close, true);
    window.addEventListener("resize", close);
    window.addEventListener("blur", close);
    return () => {
      document.removeEventListener("mousedown", closeOutside, true);
      window.removeEventListener("scroll", close, true);
      window.removeEventListener("resize", close);
      window.removeEventListener("blur", close);
    };
  }, [close]);

  const onKeyDown = (event) => menuKeyDown(event, element.current, close);
  // The action runs within the click or key press, which lets the page write
  // the clipboard.
  const choose = (action) => () => {
    close();
    action(menu.entry);
  };

  return (
    <div
      class="row-menu"
      role="menu"
      ref={element}
      style={{ left: `${place.left}px`, top: `${place.top}px` }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
    >
      {menu.entry === null ? (
        <>
          {listCommands.map(([name, label]) => (
            <button key={name} role="menuitem" onClick={choose(() => command(name, null))}>
              {label}
            </button>
          ))}
          {desktop && folder !== "" && (
            <button role="menuitem" onClick={choose(() => desktop.openTerminal(folder))}>
              Open in Terminal
            </button>
          )}
        </>
      ) : (
        <>
          <button role="menuitem" onClick={choose(openEntry)}>
            Open
          </button>
          {desktop && menu.entry.file_type === "file" && (
            <button
              role="menuitem"
              aria-haspopup="true"
              aria-expanded={openWithShown ? "true" : "false"}
              onClick={() => setOpenWithShown(!openWithShown)}
            >
              Open With ▸
            </button>
          )}
          {desktop && menu.entry.file_type === "file" && openWithShown && (
            <OpenWithMenu
              entry={menu.entry}
              applications={desktop.applications}
              choose={(id) => {
                close();
                if (id === null) desktop.chooseApplication(menu.entry.full_path);
                else desktop.openWith(menu.entry.full_path, id);
              }}
            />
          )}
          {desktop && menu.entry.file_type === "dir" && (
            <button
              role="menuitem"
              onClick={choose((entry) => desktop.openTerminal(entry.full_path))}
            >
              Open in Terminal
            </button>
          )}
          {rowCommands
            .filter(([, , shown]) => !shown || shown(menu.entry))
            .map(([name, label]) => (
              <button key={name} role="menuitem" onClick={choose((entry) => command(name, entry))}>
                {label}
              </button>
            ))}
          <button role="menuitem" onClick={choose((entry) => copyPath(entry.full_path))}>
            Copy path
          </button>
          {showProperties && (
            <button role="menuitem" onClick={choose((entry) => showProperties(entry.full_path))}>
              Properties
            </button>
          )}
        </>
      )}
    </div>
  );
}
