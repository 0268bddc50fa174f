// The menu of a sidebar item: a bookmark's (Open, Rename, Remove) or a device's (Open, Mount,
// Unmount, Eject).
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { menuKeyDown } from "../lib/menuKeys.js";
import { menuPosition } from "../lib/menuPosition.js";

// The items of `item`'s menu: [label, what choosing it does with the places' intents].
function menuItems(item, places) {
  if (item.place === "bookmark") {
    return [
      ["Open", () => places.open(item)],
      ["Rename", () => places.startRename(item)],
      ["Remove", () => places.remove(item)],
    ];
  }
  const { volume } = item;
  const entries = [];
  if (item.path !== null) entries.push(["Open", () => places.open(item)]);
  if (volume.can_mount) entries.push(["Mount", () => places.volume(item, "mount")]);
  if (volume.can_unmount) entries.push(["Unmount", () => places.volume(item, "unmount")]);
  if (volume.can_eject) entries.push(["Eject", () => places.volume(item, "eject")]);
  return entries;
}

/**
 * The menu of `menu.item` at point (`menu.x`, `menu.y`): its first item has the focus; Up,
 * Down, Home and End move it, Enter chooses, and Escape, Tab or a click elsewhere close it.
 */
export function PlaceMenu({ menu, places }) {
  const element = useRef(null);
  const [place, setPlace] = useState({ left: menu.x, top: menu.y });
  const { closeMenu } = places;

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
    node.querySelector("button")?.focus();
    return () => {
      if (node.contains(document.activeElement) && opener?.isConnected) opener.focus();
    };
  }, [menu]);

  useEffect(() => {
    const closeOutside = (event) => {
      if (!element.current.contains(event.target)) closeMenu();
    };
    document.addEventListener("mousedown", closeOutside, true);
    window.addEventListener("blur", closeMenu);
    return () => {
      document.removeEventListener("mousedown", closeOutside, true);
      window.removeEventListener("blur", closeMenu);
    };
  }, [closeMenu]);

  const onKeyDown = (event) => menuKeyDown(event, element.current, closeMenu);

  return (
    <div
      class="row-menu place-menu"
      role="menu"
      ref={element}
      style={{ left: `${place.left}px`, top: `${place.top}px` }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
    >
      {menuItems(menu.item, places).map(([label, action]) => (
        <button
          key={label}
          role="menuitem"
          onClick={() => {
            closeMenu();
            action();
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
