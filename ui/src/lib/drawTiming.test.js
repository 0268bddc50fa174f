// Tests of the timings of big updates in the performance timeline.
import { describe, expect, it } from "vitest";
import { timeDraw } from "./drawTiming.js";

const nextFrameOut = () =>
  new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => setTimeout(resolve))));

describe("timeDraw", () => {
  it("keeps one measure per update name, from the latest arrival to the frame after it", async () => {
    timeDraw("listing");
    await nextFrameOut();
    timeDraw("listing");
    const arrived = performance.getEntriesByName("listing")[0].startTime;
    await nextFrameOut();

    const measures = performance.getEntriesByName("listing-drawn");
    expect(measures).toHaveLength(1);
    expect(measures[0].startTime).toBe(arrived);
    expect(measures[0].duration).toBeGreaterThanOrEqual(0);
  });
});
