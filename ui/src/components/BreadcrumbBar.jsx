// The path bar at the bottom of the window: one item per piece of the shown folder's path.
import { useLayoutEffect, useRef } from "preact/hooks";

/**
 * The path bar, a navigation landmark: the root item "/" first, then one item
 * per non-empty piece of `currentPath` with "-" between pieces; the last item
 * is marked as the current location. A click calls `openPathItem` with the
 * item's own index, so repeated names each lead to their own folder. The
 * second click of a double-click is ignored. Before the first folder is
 * shown (`currentPath` empty) it is empty. It keeps to one line, scrolled to
 * its end whenever the path or the bar's width changes; its start is reached
 * by scrolling, with a mouse wheel turned over it too. With a
 * `label` (a place that is no folder) it holds that one item.
 */
export function BreadcrumbBar({ currentPath, openPathItem, label = null }) {
  const bar = useRef(null);
  // The path's end in view, where the current folder is.
  const showEnd = () => {
    bar.current.scrollLeft = bar.current.scrollWidth;
  };
  // The list keeps its last row above the bar, however many lines the bar takes; a bar made
  // narrower or wider keeps the path's end in view.
  useLayoutEffect(() => {
    let width = bar.current.clientWidth;
    const tell = () => {
      document.documentElement.style.setProperty(
        "--path-bar-height",
        `${bar.current.offsetHeight}px`,
      );
      if (bar.current.clientWidth !== width) {
        width = bar.current.clientWidth;
        showEnd();
      }
    };
    tell();
    if (typeof ResizeObserver === "undefined") return undefined;
    const watcher = new ResizeObserver(tell);
    watcher.observe(bar.current);
    return () => watcher.disconnect();
  }, []);
  useLayoutEffect(showEnd, [currentPath]);
  // A mouse wheel turned over a path too long for the bar scrolls it sideways: up towards the
  // path's start, down towards its end.
  const onWheel = (event) => {
    const element = bar.current;
    if (event.deltaX !== 0 || event.deltaY === 0) return;
    if (element.scrollWidth <= element.clientWidth) return;
    const pixels = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? element.clientWidth : 1;
    element.scrollLeft += event.deltaY * pixels;
    event.preventDefault();
  };
  // A place that is no folder (the Trash) shows its name alone.
  if (label !== null) {
    return (
      <div ref={bar} class="breadcrumb-wrapper" role="navigation" aria-label="Path">
        <div>
          <button class="breadcrumb-item" aria-current="location">
            {label}
          </button>
        </div>
      </div>
    );
  }
  let current = 0;
  currentPath.forEach((piece, index) => {
    if (piece !== "") current = index;
  });
  const open = (index) => (event) => {
    if (event.detail > 1) return;
    openPathItem(index);
  };
  const item = (index, text) => (
    <button
      class="breadcrumb-item"
      aria-current={index === current ? "location" : undefined}
      onClick={open(index)}
    >
      {text}
    </button>
  );
  return (
    <div ref={bar} class="breadcrumb-wrapper" role="navigation" aria-label="Path" onWheel={onWheel}>
      {currentPath.length > 0 && <div key="root">{item(0, "/")}</div>}
      {currentPath.map((piece, index) =>
        piece === "" ? null : (
          <div key={index}>
            {item(index, piece)}
            {index < current && <span>-</span>}
          </div>
        ),
      )}
    </div>
  );
}
