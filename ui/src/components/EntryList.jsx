// The scrolling list of entries under the toolbar, drawing only the rows near the viewport.
import { useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from "preact/hooks";
import { resultFolder } from "../lib/resultFolder.js";
import { extendsList } from "../lib/listGrowth.js";
import { entryKey } from "../lib/pathArgs.js";
import { itemCount } from "../model/explorer.js";
import {
  RowHeights,
  listLayout,
  scrollMap,
  scrollOffsetAt,
  scrollToShow,
} from "../lib/windowing.js";
import { EntryButton } from "./EntryButton.jsx";
import { NameField } from "./NameField.jsx";
import { Spacer } from "./Spacer.jsx";

// Pitch assumed for rows not yet measured before any row has been: one line
// of text and the gap below it.
const FIRST_ESTIMATE = 28;
// How long the rows drawn must stay put before their folders are counted: a fast scroll
// asks for none of the rows it passes.
const COUNT_DELAY_MS = 100;
// The longest list shown afresh whose rows take the pitches measured for their paths before:
// each looks its path up, and a million paths looked up stall the page for most of a second.
// Rows of a longer list start at the estimate and are measured as they are drawn.
const MOST_PITCHES_LOOKED_UP = 50_000;

function readViewport() {
  return { top: window.scrollY, height: window.innerHeight };
}

// The band of the window that rows can be seen in: below the sticky toolbar
// and above the path bar, as offsets from the viewport's top.
function visibleBand() {
  const toolbar = document.querySelector(".toolbar");
  const bar = document.querySelector(".breadcrumb-wrapper");
  const top = toolbar ? toolbar.getBoundingClientRect().bottom : 0;
  const bottom = bar ? bar.getBoundingClientRect().top : window.innerHeight;
  return { top, bottom };
}

/**
 * The listbox of the ".." button, which calls `goParent` and is there while
 * `parentShown`, and one `EntryButton` per entry, which opens with
 * `openEntry` and shows its menu with `showMenu`; the folders among the rows
 * drawn are handed to `showRows` once the list rests, to be counted into
 * `counts`. Only the rows within a screen of the viewport are in the
 * document; spacers stand in for the others, sized from each row's measured
 * height (an estimate until it has been drawn), so the page scrolls as if
 * every row were there; a list taller than the document may be is scrolled
 * through proportionally (see `scrollMap`). Rows are drawn in the same frame as the scroll that
 * brings them into view. A new `navigation` starts the list at its top; a new
 * `focusTicket` scrolls the focused row into view and puts the focus on it; a
 * new `placement` first scrolls its row to where it says, as it was on screen.
 * Search matches (while `searchStart` names the folder searched) show where
 * each one is below that folder. Rows whose path is in `selection` are drawn
 * and announced selected (the focused row is announced while none is); an open
 * `naming` draws its field in place of the row renamed, or as the first row
 * for a new folder. `drag` and `dragging` go to the rows (see `EntryButton`).
 * A list of `rowCount` rows may come with its first `entries` only, for a
 * moment: the rest take their room, and a view that reaches them calls
 * `needOrder` before it is drawn, which brings them.
 */
export function EntryList({
  entries,
  rowCount = entries.length,
  needOrder,
  label,
  focusIndex,
  focusTicket,
  navigation,
  placement = null,
  searchStart,
  parentShown = true,
  goParent,
  counts,
  showDotFiles = false,
  showRows,
  openEntry,
  focusRow,
  showMenu,
  selection = null,
  selectRow,
  naming = null,
  commitName,
  cancelName,
  drag = null,
  dragging = false,
}) {
  const wrapper = useRef(null);
  const [viewport, setViewport] = useState(readViewport);
  const [, redraw] = useReducer((count) => count + 1, 0);
  const listTop = useRef(0); // the document offset of the first row
  const gap = useRef(0);
  const estimate = useRef(FIRST_ESTIMATE); // the smallest pitch measured: one line
  const measuredAny = useRef(false);
  const measured = useRef(new Map()); // entryKey -> pitch, for the folder shown
  const shownNavigation = useRef(navigation);
  const handledTicket = useRef(-1);
  const focusTries = useRef(0);
  const placed = useRef(placement);
  const firstFrame = useRef(true); // the list shown from its top has not been drawn yet

  const shownEntries = useRef(entries);
  const kept = useRef(null);

  // A list that grew at its end (a search's, with every update, often the
  // same array grown in place) keeps the pitches of its rows and gains rows
  // for the entries appended; any other list starts over, with the pitches
  // measured for its paths before.
  const heights = useMemo(() => {
    let made = kept.current;
    if (shownNavigation.current !== navigation) {
      shownNavigation.current = navigation;
      firstFrame.current = true;
      measured.current.clear();
      window.scrollTo(0, 0);
      made = null;
    }
    const grows =
      made !== null &&
      made.estimate === estimate.current &&
      extendsList(shownEntries.current, entries);
    if (grows) {
      // Rows appended have not been drawn: their pitches are not known. Looking them up
      // would cost a hash of every path of a long search's list.
      made.grow(rowCount);
    } else {
      made = new RowHeights(rowCount, estimate.current);
      if (measured.current.size > 0 && entries.length <= MOST_PITCHES_LOOKED_UP) {
        for (let index = 0; index < entries.length; index++) {
          const pitch = measured.current.get(entryKey(entries[index]));
          if (pitch !== undefined) made.set(index, pitch);
        }
      }
    }
    shownEntries.current = entries;
    kept.current = made;
    return made;
  }, [entries, entries.length, rowCount, navigation]);

  useEffect(() => {
    // A scroll event comes before the frame that shows the scroll; the rows
    // drawn for it (in a microtask of the event) make that frame.
    const update = () => setViewport(readViewport());
    window.addEventListener("scroll", update, { passive: true });
    window.addEventListener("resize", update);
    return () => {
      window.removeEventListener("scroll", update);
      window.removeEventListener("resize", update);
    };
  }, []);

  // A screen of rows beyond each edge, so that fast scrolling finds them drawn; the first
  // frame of a list draws those in view only, and the margin follows once it is out.
  const margin = firstFrame.current ? 0 : viewport.height;
  useEffect(() => {
    if (!firstFrame.current) return;
    firstFrame.current = false;
    redraw();
  });
  const layout = listLayout(
    heights,
    viewport.top - listTop.current,
    viewport.height,
    margin,
    gap.current,
  );
  const { start, shift, before } = layout;
  // Rows not in order yet are left out, in the room after the rows drawn, until they come.
  const end = Math.min(layout.end, entries.length);
  const after =
    layout.after + heights.offsetOf(layout.end) - heights.offsetOf(Math.max(start, end));
  const wanting = layout.end > entries.length;

  // The folders among the rows drawn, once they have stayed drawn for a moment.
  useEffect(() => {
    if (!showRows) return undefined;
    const paths = [];
    for (let index = start; index < end; index++) {
      const entry = entries[index];
      if (entry.file_type === "dir" && typeof entry.full_path_bytes !== "string") {
        paths.push(entry.full_path);
      }
    }
    if (paths.length === 0) return undefined;
    const timer = window.setTimeout(() => showRows(paths), COUNT_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [entries, start, end, showRows]);
  useLayoutEffect(() => {
    // Rows the view reaches that are not in order yet are put in order before the frame.
    if (wanting && needOrder) needOrder();
    const first = wrapper.current.firstElementChild;
    gap.current = parseFloat(getComputedStyle(wrapper.current).rowGap) || 0;
    listTop.current =
      first !== null && first.dataset.parent !== undefined
        ? first.getBoundingClientRect().bottom + window.scrollY + gap.current
        : wrapper.current.getBoundingClientRect().top + window.scrollY;

    // Results back from the history: their focused row where it was on screen.
    if (placed.current !== placement) {
      placed.current = placement;
      if (placement && placement.top !== null && placement.index < entries.length) {
        const map = scrollMap(heights.total(), window.innerHeight);
        const shown = heights.offsetOf(placement.index) - (placement.top - listTop.current);
        window.scrollTo(0, Math.max(0, Math.round(scrollOffsetAt(map, shown))));
      }
    }

    // Measure the drawn rows; rows above the viewport that turn out taller or
    // shorter than assumed would shift what is on screen, so the scroll
    // position moves with them.
    let changed = false;
    let shiftAbove = 0;
    const viewTop = window.scrollY;
    for (const row of wrapper.current.querySelectorAll(":scope > button[data-index]")) {
      const index = Number(row.dataset.index);
      const pitch = row.offsetHeight + gap.current;
      if (row.offsetHeight === 0) continue;
      const top = listTop.current + heights.offsetOf(index) + shift;
      const change = heights.set(index, pitch);
      measured.current.set(entryKey(entries[index]), pitch);
      if (change !== 0) {
        changed = true;
        if (top + pitch - change <= viewTop) shiftAbove += change;
      }
      estimate.current = measuredAny.current ? Math.min(pitch, estimate.current) : pitch;
      measuredAny.current = true;
    }
    if (shiftAbove !== 0 && viewTop > 0) {
      // Keep the rows on screen in place: the list scrolls by the change in
      // the rows above them, scaled as a long list's scrolling is.
      const offset = viewTop - listTop.current;
      const map = scrollMap(heights.total(), window.innerHeight);
      const target = Math.round(scrollOffsetAt(map, offset - shift + shiftAbove));
      window.scrollBy(0, map.scale === 1 ? shiftAbove : target - offset);
    }

    // Bring the focused row into view, then put the focus on it once drawn.
    if (handledTicket.current === focusTicket) focusTries.current = 0;
    if (handledTicket.current !== focusTicket && entries.length > 0) {
      const band = visibleBand();
      const offset = window.scrollY - listTop.current;
      const rowTop = heights.offsetOf(focusIndex);
      const target = scrollToShow(
        scrollMap(heights.total(), window.innerHeight),
        offset - shift,
        rowTop,
        rowTop + heights.pitch(focusIndex) - gap.current,
        band.top,
        band.bottom,
      );
      if (target !== null) window.scrollBy(0, target - offset);
      const row = wrapper.current.querySelector(`:scope > button[data-index="${focusIndex}"]`);
      if (row) {
        handledTicket.current = focusTicket;
        if (document.activeElement !== row) row.focus({ preventScroll: true });
      } else if (++focusTries.current <= 3) {
        changed = true; // drawn with the next rows
      } else {
        handledTicket.current = focusTicket; // the ring shows when the row is drawn
      }
    } else if (document.activeElement === document.body) {
      // The focused row left the document while scrolled away; it takes the
      // focus back when it is drawn again.
      const row = wrapper.current.querySelector(`:scope > button[data-index="${focusIndex}"]`);
      if (row && handledTicket.current === focusTicket) row.focus({ preventScroll: true });
    }
    if (window.scrollY !== viewport.top) setViewport(readViewport());
    else if (changed) redraw();
  });

  const rows = [];
  for (let index = start; index < end; index++) {
    const entry = entries[index];
    const marked = selection !== null && selection.has(entry.full_path);
    if (naming !== null && naming.path === entry.full_path) {
      rows.push(
        <NameField key={entryKey(entry)} naming={naming} commit={commitName} cancel={cancelName} />,
      );
      continue;
    }
    rows.push(
      <EntryButton
        key={entryKey(entry)}
        data={entry}
        folder={searchStart === null ? "" : resultFolder(searchStart, entry)}
        index={index}
        count={rowCount}
        items={
          entry.file_type === "dir" && counts
            ? itemCount(counts, entry.full_path, showDotFiles)
            : undefined
        }
        focused={index === focusIndex}
        selected={selection !== null && selection.size > 0 ? marked : index === focusIndex}
        marked={marked}
        openEntry={openEntry}
        focusRow={focusRow}
        showMenu={showMenu}
        selectRow={selectRow}
        drag={drag}
        dragging={dragging}
      />,
    );
  }
  const parent = (event) => {
    if (event.detail > 1) return;
    goParent();
  };
  return (
    <div
      class="file-wrapper"
      ref={wrapper}
      role="listbox"
      aria-label={label}
      aria-multiselectable="true"
    >
      {parentShown && (
        <button
          role="option"
          aria-label="parent folder"
          aria-selected="false"
          aria-posinset={1}
          aria-setsize={rowCount + 1}
          data-parent=""
          onClick={parent}
        >
          ..
        </button>
      )}
      {naming !== null && naming.mode === "create" && (
        <NameField naming={naming} commit={commitName} cancel={cancelName} />
      )}
      {before > 0 && <Spacer height={before} />}
      {rows}
      {after > 0 && <Spacer height={after} />}
    </div>
  );
}
