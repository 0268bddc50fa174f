// Tests of skipping the redraw of components whose inputs did not change.
import { render } from "preact";
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { describe, expect, it } from "vitest";
import { memo } from "./memo.js";

describe("memo", () => {
  it("draws again only when a prop changed, and keeps hooks working", async () => {
    const drawn = [];
    let bump;
    const Row = memo(function Row({ name, tag }) {
      const [count, setCount] = useState(0);
      bump = () => setCount((value) => value + 1);
      drawn.push(`${name}${count}`);
      return <p class={tag}>{`${name}${count}`}</p>;
    });
    const container = document.createElement("div");
    const same = "row";
    await act(() => render(<Row name="a" tag={same} />, container));
    await act(() => render(<Row name="a" tag={same} />, container));
    expect(drawn).toEqual(["a0"]);
    await act(() => render(<Row name="b" tag={same} />, container));
    await act(() => bump());
    expect(drawn).toEqual(["a0", "b0", "b1"]);
    await act(() => render(<Row name="b" />, container));
    expect(drawn).toEqual(["a0", "b0", "b1", "b1"]);
    expect(container.innerHTML).toBe("<p>b1</p>");
  });
});
