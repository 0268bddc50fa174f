// Tests of the visited folders' history.
import { describe, expect, it } from "vitest";
import { EMPTY_HISTORY, move, neighbour, visit } from "./history.js";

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
