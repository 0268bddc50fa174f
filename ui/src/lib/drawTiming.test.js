// Tests of the timings of big updates in the performance timeline.
import { beforeEach, describe, expect, it } from "vitest";
import { markRequest, timeDraw } from "./drawTiming.js";

const nextFrameOut = () =>
  new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => setTimeout(resolve))));

describe("timeDraw", () => {
  beforeEach(() => {
    performance.clearMarks();
    performance.clearMeasures();
  });

  it("keeps one measure per update name, from the latest arrival to the frame after it", async () => {
    timeDraw("search");
    await nextFrameOut();
    timeDraw("search");
    const arrived = performance.getEntriesByName("search")[0].startTime;
    await nextFrameOut();

    const measures = performance.getEntriesByName("search-drawn");
    expect(measures).toHaveLength(1);
    expect(measures[0].startTime).toBe(arrived);
    expect(measures[0].duration).toBeGreaterThanOrEqual(0);
  });

  it("counts an answer from its receipt, and the wait before it from the request", async () => {
    markRequest("listing");
    const asked = performance.getEntriesByName("listing-asked")[0].startTime;
    performance.mark("listing-answer");
    const answered = performance.getEntriesByName("listing-answer")[0].startTime;
    timeDraw("listing");
    await nextFrameOut();

    const [drawn] = performance.getEntriesByName("listing-drawn");
    expect(drawn.startTime).toBe(answered);
    const [waited] = performance.getEntriesByName("listing-waited");
    expect(waited.startTime).toBe(asked);
    expect(waited.duration).toBeCloseTo(answered - asked, 6);
  });

  it("does not count from the answer to an earlier request", async () => {
    performance.mark("listing-answer");
    const stale = performance.getEntriesByName("listing-answer")[0].startTime;
    await nextFrameOut();
    markRequest("listing");
    timeDraw("listing");
    const arrived = performance.getEntriesByName("listing")[0].startTime;
    await nextFrameOut();

    const [drawn] = performance.getEntriesByName("listing-drawn");
    expect(drawn.startTime).toBe(arrived);
    expect(drawn.startTime).toBeGreaterThan(stale);
    expect(performance.getEntriesByName("listing-waited")).toHaveLength(0);
  });
});
