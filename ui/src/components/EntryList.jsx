import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { rowRange, spacerHeight } from "../lib/windowing.js";
import { EntryButton } from "./EntryButton.jsx";
import { Spacer } from "./Spacer.jsx";

// Rows drawn beyond each edge of the viewport, so quick scrolling shows no gap.
const OVERSCAN = 10;
// Row pitch assumed until a drawn row has been measured; kept low so that the
// first screen is covered whatever the real row height turns out to be.
const ESTIMATED_PITCH = 16;

function readViewport() {
  return { top: window.scrollY, height: window.innerHeight };
}

/**
 * The list of the ".." button, which calls `goHome`, and one `EntryButton` per
 * entry, which opens with `openEntry` and shows its menu with `showMenu`. Only the rows near the viewport are in the document; spacers stand in
 * for the others, so the page keeps the full height and scrolls as if every
 * row were there.
 */
export function EntryList({ entries, goHome, openEntry, showMenu }) {
  const wrapper = useRef(null);
  const [viewport, setViewport] = useState(readViewport);
  const [layout, setLayout] = useState({ top: 0, pitch: ESTIMATED_PITCH, gap: 0 });

  useEffect(() => {
    const update = () => setViewport(readViewport());
    window.addEventListener("scroll", update, { passive: true });
    window.addEventListener("resize", update);
    return () => {
      window.removeEventListener("scroll", update);
      window.removeEventListener("resize", update);
    };
  }, []);

  const { start, end } = rowRange({
    count: entries.length,
    pitch: layout.pitch,
    top: layout.top,
    viewportTop: viewport.top,
    viewportHeight: viewport.height,
    overscan: OVERSCAN,
  });

  // Measure where the rows begin and how far apart they are, before the
  // browser paints; a change draws the list again with the right rows.
  useLayoutEffect(() => {
    const home = wrapper.current.firstElementChild;
    const firstRow =
      start > 0 ? home.nextElementSibling?.nextElementSibling : home.nextElementSibling;
    if (firstRow?.tagName !== "BUTTON" || firstRow.offsetHeight === 0) return;
    const gap = parseFloat(getComputedStyle(wrapper.current).rowGap) || 0;
    const measured = {
      top: home.getBoundingClientRect().bottom + window.scrollY + gap,
      pitch: firstRow.offsetHeight + gap,
      gap,
    };
    if (
      measured.top !== layout.top ||
      measured.pitch !== layout.pitch ||
      measured.gap !== layout.gap
    ) {
      setLayout(measured);
    }
  });

  const rows = [];
  for (let index = start; index < end; index++) {
    const entry = entries[index];
    rows.push(
      <EntryButton key={entry.full_path} data={entry} openEntry={openEntry} showMenu={showMenu} />,
    );
  }
  const before = spacerHeight(start, layout.pitch, layout.gap);
  const after = spacerHeight(entries.length - end, layout.pitch, layout.gap);
  return (
    <div class="file-wrapper" ref={wrapper}>
      <button onClick={goHome}>..</button>
      {before > 0 && <Spacer height={before} />}
      {rows}
      {after > 0 && <Spacer height={after} />}
    </div>
  );
}
