// The places sidebar at the window's left: Home, the user folders, "File System", the Trash,
// the bookmarks and the devices.
import { sidebarMove } from "../lib/places.js";
import { PlaceMenu } from "./PlaceMenu.jsx";
import { SidebarItem } from "./SidebarItem.jsx";

const HEADINGS = { bookmarks: "Bookmarks", devices: "Devices" };

/**
 * The sidebar of `places` (see `usePlaces`), drawn only while it is shown. The item holding
 * the shown folder is marked; Tab reaches it (or the first item), Up and Down walk the items,
 * Home and End go to the ends, Enter opens; a bookmark's and a device's menu opens on a right
 * click.
 */
export function Sidebar({ places }) {
  if (!places.shown) return null;
  const { items, marked } = places;
  const tabbableKey = marked ?? items[0]?.key;
  const onKeyDown = (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const buttons = [...event.currentTarget.querySelectorAll("button[data-place]:not(:disabled)")];
    const index = buttons.indexOf(document.activeElement);
    if (index < 0) return;
    const moved = sidebarMove(event.key, index, buttons.length);
    if (moved === null) return;
    event.preventDefault();
    buttons[moved].focus();
  };
  const sections = ["places", "bookmarks", "devices"];
  return (
    <nav
      class="sidebar"
      aria-label="Places"
      onKeyDown={onKeyDown}
      onContextMenu={(event) => {
        // The list's own menu is not the sidebar's.
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      {sections.map((section) => {
        const shown = items.filter((item) => item.section === section);
        if (shown.length === 0) return null;
        return (
          <div class="sidebar-section" key={section}>
            {HEADINGS[section] && <h2 class="sidebar-heading">{HEADINGS[section]}</h2>}
            {shown.map((item) => (
              <SidebarItem
                key={item.key}
                item={item}
                count={item.place === "trash" ? places.trashCount : null}
                marked={item.key === marked}
                tabbable={item.key === tabbableKey}
                disabled={item.place === "trash" && !places.trashOpens}
                renaming={places.renaming === item.key}
                open={places.open}
                showMenu={places.showMenu}
                rename={places.rename}
                cancelRename={places.cancelRename}
              />
            ))}
          </div>
        );
      })}
      {places.menu && <PlaceMenu menu={places.menu} places={places} />}
    </nav>
  );
}
