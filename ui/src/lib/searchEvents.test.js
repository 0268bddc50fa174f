// Tests of which search events the list takes and what they change.
import { describe, expect, it } from "vitest";
import { searchEventApplies, withSearchEvent } from "./searchEvents.js";

describe("searchEventApplies", () => {
  it.each([
    ["the followed search's update", { searchId: "s2", done: false }, "s2", true],
    ["the followed search's last event", { searchId: "s2", done: true }, "s2", true],
    ["an older search still sending", { searchId: "s1", done: false }, "s2", false],
    ["an older search's last event", { searchId: "s1", done: true }, "s2", false],
    ["any search once the user went to a folder", { searchId: "s2", done: false }, null, false],
    ["a search without a name", { done: false }, "s2", false],
    ["a search without a name, nothing followed", { done: true }, null, false],
    ["a name that only looks alike", { searchId: "s2 ", done: false }, "s2", false],
    ["a name that is no text", { searchId: 2, done: false }, "2", false],
    ["the empty name", { searchId: "", done: false }, "", true],
  ])("%s: %j following %j applies: %j", (_, payload, followed, applies) => {
    expect(searchEventApplies(payload, followed)).toBe(applies);
  });
});

describe("withSearchEvent", () => {
  const start = { id: "s1", folder: "/home/ann", matches: [], count: 0, running: true };

  it("takes each update's matches and ends the search with its last event", () => {
    const first = [{ name: "a" }];
    const both = [{ name: "a" }, { name: "b" }];
    const updated = withSearchEvent(start, { data: first, done: false });
    expect(updated).toEqual({ ...start, matches: first, count: 1 });
    const ended = withSearchEvent(withSearchEvent(updated, { data: both, done: false }), {
      data: both,
      done: true,
    });
    expect(ended).toEqual({
      id: "s1",
      folder: "/home/ann",
      matches: both,
      count: 2,
      running: false,
    });
    expect(start.matches).toEqual([]);
  });

  it("takes an update that grew the array it had before", () => {
    const data = [{ name: "a" }];
    const updated = withSearchEvent(start, { data, done: false });
    data.push({ name: "b" });
    const grown = withSearchEvent(updated, { data, done: false });
    expect([grown === updated, grown.count, updated.count]).toEqual([false, 2, 1]);
  });

  it("ends a search that found nothing with an empty list", () => {
    const previous = { ...start, matches: [{ name: "old" }] };
    expect(withSearchEvent(previous, { data: [], done: true })).toMatchObject({
      matches: [],
      running: false,
    });
  });

  it("returns the same state for an event already taken", () => {
    const data = [{ name: "a" }];
    const updated = withSearchEvent(start, { data, done: false });
    expect(withSearchEvent(updated, { data, done: false })).toBe(updated);
    const ended = withSearchEvent(updated, { data, done: true });
    expect(withSearchEvent(ended, { data, done: true })).toBe(ended);
  });
});
