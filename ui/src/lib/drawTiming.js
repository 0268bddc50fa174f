// Timings of the page's big updates, kept in the browser's performance
// timeline so that benchmarks can read them with
// `performance.getEntriesByName(name + "-drawn")`: each measure runs from the
// moment the data arrived to the end of the first frame drawn after it.

/** Marks the arrival of the data of update `name` and measures when it is on screen. */
export function timeDraw(name) {
  const drawn = `${name}-drawn`;
  performance.clearMarks(name);
  performance.mark(name);
  // Callbacks of the next frame run before it is painted; a task queued from
  // there runs once the frame is out.
  requestAnimationFrame(() =>
    setTimeout(() => {
      performance.clearMeasures(drawn);
      performance.measure(drawn, name);
    }),
  );
}
