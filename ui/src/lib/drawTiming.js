// Timings of the page's big updates, kept in the browser's performance
// timeline so that benchmarks can read them with
// `performance.getEntriesByName(name + "-drawn")`: each measure runs from the
// moment the data arrived to the end of the first frame drawn after it. For
// an update the page asked for (a listing), the arrival is the moment the
// page's bridge received the answer, marked there as `name + "-answer"`, and
// the wait before it, from the request, is kept as `name + "-waited"`.

// The latest mark named `name`, if any.
function latestMark(name) {
  const marks = performance.getEntriesByName(name, "mark");
  return marks.length === 0 ? null : marks[marks.length - 1];
}

/** Marks the sending of the request whose answer is update `name`. */
export function markRequest(name) {
  const asked = `${name}-asked`;
  performance.clearMarks(asked);
  performance.mark(asked);
}

/** Marks the arrival of the data of update `name` and measures when it is on screen. */
export function timeDraw(name) {
  const drawn = `${name}-drawn`;
  performance.clearMarks(name);
  performance.mark(name);
  // An answer to the latest request counts from its receipt by the bridge.
  const asked = latestMark(`${name}-asked`);
  const answer = latestMark(`${name}-answer`);
  const answered = answer !== null && (asked === null || answer.startTime >= asked.startTime);
  const start = answered ? answer.startTime : latestMark(name).startTime;
  if (answered && asked !== null) {
    const waited = `${name}-waited`;
    performance.clearMeasures(waited);
    performance.measure(waited, { start: asked.startTime, end: start });
  }
  // Callbacks of the next frame run before it is painted; a task queued from
  // there runs once the frame is out.
  requestAnimationFrame(() =>
    setTimeout(() => {
      performance.clearMeasures(drawn);
      performance.measure(drawn, { start, end: performance.now() });
    }),
  );
}
