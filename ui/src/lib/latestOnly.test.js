import { describe, expect, it } from "vitest";
import { latestOnly } from "./latestOnly.js";

// Begins the requests named in `begun`, in order, then delivers the answers of
// those named in `answered`, in order; returns the answers handled.
function run(begun, answered) {
  const ifLatest = latestOnly();
  const handled = [];
  const handlers = Object.fromEntries(
    begun.map((name) => [name, ifLatest((answer) => handled.push(answer))]),
  );
  for (const name of answered) handlers[name](`answer of ${name}`);
  return handled;
}

describe("latestOnly", () => {
  it.each([
    ["a single request", ["a"], ["a"], ["answer of a"]],
    ["a slow answer overtaken by a later request's", ["a", "b"], ["b", "a"], ["answer of b"]],
    ["an earlier request answered first", ["a", "b"], ["a", "b"], ["answer of b"]],
    ["only the latest of three", ["a", "b", "c"], ["c", "a", "b"], ["answer of c"]],
    ["the latest request not answered yet", ["a", "b"], ["a"], []],
    ["an answer delivered twice", ["a"], ["a", "a"], ["answer of a", "answer of a"]],
  ])("%s", (_, begun, answered, handled) => {
    expect(run(begun, answered)).toEqual(handled);
  });

  it("keeps each series apart", () => {
    const first = latestOnly();
    const second = latestOnly();
    const handled = [];
    const fromFirst = first((answer) => handled.push(answer));
    second(() => {});
    fromFirst("first");
    expect(handled).toEqual(["first"]);
  });
});
