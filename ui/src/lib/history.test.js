// Tests of the visited folders' history.
import { describe, expect, it } from "vitest";
import {
  EMPTY_HISTORY,
  current,
  holdResults,
  isSearch,
  leaveForFolder,
  move,
  neighbour,
  visit,
  visitSearch,
} from "./history.js";

const visited = (...paths) => paths.reduce(visit, EMPTY_HISTORY);

describe("history", () => {
  it("has nowhere to go before the first folder and after one", () => {
    for (const history of [EMPTY_HISTORY, visited("/home/ann")]) {
      expect(neighbour(history, -1)).toBeNull();
      expect(neighbour(history, 1)).toBeNull();
      expect(move(history, -1)).toBe(history);
      expect(move(history, 1)).toBe(history);
    }
  });

  it("goes back and forward through the visited folders in order", () => {
    let history = visited("/home/ann", "/home/ann/docs", "/home/ann/docs/old");
    expect(neighbour(history, -1)).toBe("/home/ann/docs");
    history = move(history, -1);
    history = move(history, -1);
    expect(history.paths[history.index]).toBe("/home/ann");
    expect(neighbour(history, -1)).toBeNull();
    expect(move(history, -1)).toBe(history);
    expect(neighbour(history, 1)).toBe("/home/ann/docs");
    history = move(move(history, 1), 1);
    expect(history.paths[history.index]).toBe("/home/ann/docs/old");
    expect(move(history, 1)).toBe(history);
  });

  it("drops the folders ahead when a new one is visited after going back", () => {
    let history = visited("/a", "/a/b", "/a/b/c");
    history = move(move(history, -1), -1);
    history = visit(history, "/x");
    expect(history).toEqual({ paths: ["/a", "/x"], index: 1 });
    expect(neighbour(history, 1)).toBeNull();
  });

  it("adds nothing when the shown folder is shown again, but keeps a folder seen earlier", () => {
    const history = visited("/a", "/a/b");
    expect(visit(history, "/a/b")).toBe(history);
    expect(visit(history, "/a")).toEqual({ paths: ["/a", "/a/b", "/a"], index: 2 });
  });

  it("never changes a history in place", () => {
    const history = visited("/a", "/b");
    const copy = structuredClone(history);
    move(history, -1);
    visit(move(history, -1), "/c");
    expect(history).toEqual(copy);
  });
});

describe("searches in the history", () => {
  const search = (query, folder = "/home/ann") => ({ query, folder, hidden: false });
  const held = (id) => ({
    results: { id, matches: [] },
    focusIndex: 3,
    focusPath: "/home/ann/x",
    focusTop: 40,
  });

  it("makes a search a place after the folder it was run in, and a folder opened from it the next", () => {
    let history = visitSearch(visited("/home/ann"), search("report"));
    expect(isSearch(current(history))).toBe(true);
    expect(current(history)).toEqual({ ...search("report"), held: null });
    history = visit(history, "/home/ann/docs");
    expect(history.paths.length).toBe(3);
    expect(neighbour(history, -1)).toEqual({ ...search("report"), held: null });
    history = move(history, -1);
    expect(neighbour(history, -1)).toBe("/home/ann");
    expect(neighbour(history, 1)).toBe("/home/ann/docs");
  });

  it("lets a search run from results take their place, and drops the places ahead", () => {
    let history = visitSearch(visited("/home/ann"), search("rep"));
    history = visitSearch(history, search("report"));
    expect(history.paths.map((place) => (isSearch(place) ? place.query : place))).toEqual([
      "/home/ann",
      "report",
    ]);
    history = visitSearch(move(visit(history, "/home/ann/docs"), -2), search("notes"));
    expect(history.paths.map((place) => (isSearch(place) ? place.query : place))).toEqual([
      "/home/ann",
      "notes",
    ]);
  });

  it("holds the results of one search only, the one held last", () => {
    let history = visitSearch(visited("/home/ann"), search("a"));
    history = holdResults(history, held("first"));
    expect(current(history).held.results.id).toBe("first");
    history = visitSearch(visit(history, "/home/ann/docs"), search("b", "/home/ann/docs"));
    history = holdResults(history, held("second"));
    expect(history.paths[1].held).toBeNull();
    expect(current(history).held.results.id).toBe("second");
    // A folder holds nothing.
    const atFolder = visit(history, "/tmp");
    expect(holdResults(atFolder, held("third"))).toBe(atFolder);
  });

  it("leaves results back onto their folder, keeping the search ahead", () => {
    const history = visitSearch(visited("/home/ann"), search("a"));
    const left = leaveForFolder(history);
    expect(current(left)).toBe("/home/ann");
    expect(isSearch(neighbour(left, 1))).toBe(true);
    // A search reached by going back after its folder changed place in the
    // history is replaced by its folder.
    const elsewhere = { paths: [history.paths[1]], index: 0 };
    expect(leaveForFolder(elsewhere)).toEqual({ paths: ["/home/ann"], index: 0 });
    expect(leaveForFolder(left)).toBe(left);
  });
});
