// One item of the sidebar: a place's button, or the field renaming a bookmark.
import { useLayoutEffect, useRef } from "preact/hooks";
import { PlaceIcon } from "./PlaceIcon.jsx";

/**
 * The button of place `item`: a click or Enter opens it (`open`), a right click or the menu
 * key opens its menu (`showMenu`) where it has one. `marked` says it holds the shown folder
 * (`aria-current`); `tabbable` makes it the one item Tab reaches. While `renaming`, a text
 * field with its name takes its place: Enter hands the text to `rename`, Escape calls
 * `cancelRename`, and leaving the field renames too.
 */
export function SidebarItem({
  item,
  count = null,
  marked,
  tabbable,
  disabled = false,
  renaming = false,
  open,
  showMenu,
  rename,
  cancelRename,
}) {
  const field = useRef(null);
  const done = useRef(false);
  useLayoutEffect(() => {
    if (!renaming) return;
    done.current = false;
    field.current.focus();
    field.current.select();
  }, [renaming]);

  if (renaming) {
    const onKeyDown = (event) => {
      event.stopPropagation();
      if (event.key === "Enter") {
        event.preventDefault();
        done.current = true;
        rename(item, event.currentTarget.value);
      } else if (event.key === "Escape") {
        event.preventDefault();
        done.current = true;
        cancelRename();
      }
    };
    const onBlur = (event) => {
      if (!done.current) rename(item, event.currentTarget.value);
    };
    return (
      <div class="sidebar-item renaming" data-place={item.place}>
        <PlaceIcon place={item.place} />
        <input
          ref={field}
          class="name-field"
          type="text"
          aria-label={`New name for bookmark ${item.name}`}
          defaultValue={item.name}
          spellcheck={false}
          onKeyDown={onKeyDown}
          onBlur={onBlur}
        />
      </div>
    );
  }

  const hasMenu = item.place === "bookmark" || item.place === "volume";
  const menuAt = (x, y) => hasMenu && showMenu(item, x, y);
  const onContextMenu = (event) => {
    event.preventDefault();
    event.stopPropagation();
    menuAt(event.clientX, event.clientY);
  };
  const onKeyDown = (event) => {
    if (event.key !== "ContextMenu" && !(event.shiftKey && event.key === "F10")) return;
    event.preventDefault();
    const box = event.currentTarget.getBoundingClientRect();
    menuAt(box.left + 8, box.bottom);
  };
  const title = item.path ?? (item.place === "volume" ? `${item.name} (not mounted)` : item.name);
  return (
    <button
      class={`sidebar-item${item.missing ? " missing" : ""}`}
      data-place={item.place}
      data-path={item.path ?? undefined}
      aria-current={marked ? "location" : undefined}
      tabIndex={tabbable ? 0 : -1}
      disabled={disabled}
      title={title}
      onClick={() => open(item)}
      onContextMenu={onContextMenu}
      onKeyDown={onKeyDown}
    >
      <PlaceIcon place={item.place} />
      <span class="sidebar-name">{item.name}</span>
      {count !== null && <span class="sidebar-count">{count}</span>}
    </button>
  );
}
