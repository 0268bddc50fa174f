// Tests of the explorer's store where its effects need the outside world's
// timing: a long search's sort carried out a slice per task, and the free space asked for
// after the frame that shows a listing.
import { describe, expect, it } from "vitest";
import { FIRST_ORDER, orderEntries } from "../lib/sortEntries.js";
import { SORT_IN_SLICES_FROM, initialState } from "./explorer.js";
import { createExplorerStore } from "./explorerEffects.js";

const entry = (index) => ({
  name: `file ${(index * 7919) % SORT_IN_SLICES_FROM}`,
  full_path: `/home/ann/file ${index}`,
  file_type: index % 5 === 0 ? "dir" : "file",
  is_dot_file: false,
});

describe("a long search's sort", () => {
  it("runs a slice per task, each within its time, and then shows the sorted list", () => {
    const tasks = [];
    let clock = 0;
    const store = createExplorerStore(initialState(FIRST_ORDER), {
      invoke: () => new Promise(() => {}),
      listen: () => new Promise(() => {}),
      log: () => {},
      store: () => {},
      timeDraw: () => {},
      // Every look at the clock is a millisecond of work.
      now: () => clock++,
      nextTask: (task) => tasks.push(task),
    });
    store.dispatch({ type: "searchStarted", q: "" });
    const searchId = store.getState().search.id;
    const data = Array.from({ length: SORT_IN_SLICES_FROM + 1 }, (_, index) => entry(index));
    store.dispatch({ type: "searchEnded", payload: { data, done: true, searchId } });
    expect(store.getState().entries).toBe(data);

    let slices = 0;
    while (tasks.length > 0) {
      tasks.shift()();
      slices++;
    }
    expect(slices).toBeGreaterThan(1);
    expect(store.getState().entries).toEqual(orderEntries(data, FIRST_ORDER));
    expect(store.getState().search.sorting).toBe(null);
  });
});

describe("a listing's free space", () => {
  it("is asked for only once the listing's first screen is drawn", async () => {
    const calls = [];
    const frames = [];
    const listing = {
      current_path: "/home/ann",
      current_path_bytes: null,
      file_data: [entry(1), entry(2)],
    };
    const store = createExplorerStore(initialState(FIRST_ORDER), {
      invoke: (cmd) => {
        calls.push(cmd);
        return Promise.resolve(cmd === "file_system_space" ? { free: 2_000_000 } : listing);
      },
      listen: () => new Promise(() => {}),
      log: () => {},
      store: () => {},
      timeDraw: () => {},
      afterFrame: (task) => frames.push(task),
    });
    store.dispatch({ type: "openDir", path: "/home/ann" });
    await Promise.resolve();
    await Promise.resolve();
    expect(store.getState().listing.path).toBe("/home/ann");
    expect(calls).not.toContain("file_system_space");

    frames.splice(0).forEach((task) => task());
    await Promise.resolve();
    await Promise.resolve();
    expect(calls.filter((cmd) => cmd === "file_system_space")).toHaveLength(1);
    expect(store.getState().space).toEqual({ path: "/home/ann", free: 2_000_000 });
  });
});
