// Tests of a row's menu: how it opens, where it goes, its keys and its items.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../testing/fakeBridge.js";
import { ExplorerView } from "./ExplorerView.jsx";

const entry = (name, file_type) => ({
  name,
  full_path: `/home/ann/${name}`,
  file_type,
  is_dot_file: false,
});
const home = {
  current_path: "/home/ann",
  file_data: [entry("docs", "dir"), entry("notes.txt", "file"), entry("socket", "unknown")],
};

let bridge;
let container;
let log;
let writeText;

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
// Once the frame that shows a listing is out, the page asks for its free space.
const frameDrawn = () =>
  act(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
const row = (name) =>
  [...container.querySelectorAll(".file-wrapper > button")].find(
    (button) => button.querySelector(".entry-name")?.textContent === name,
  );
const menu = () => container.querySelector(".row-menu");
const items = () => [...menu().querySelectorAll("button")];
const item = (label) => items().find((button) => button.textContent === label);

async function rightClick(element, x = 40, y = 50) {
  const event = new MouseEvent("contextmenu", {
    bubbles: true,
    cancelable: true,
    clientX: x,
    clientY: y,
  });
  await act(() => element.dispatchEvent(event));
  return event;
}
async function press(key) {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
  await act(() => document.activeElement.dispatchEvent(event));
  return event;
}
async function click(element) {
  await act(() => element.click());
  await settle();
}

beforeEach(async () => {
  bridge = installFakeBridge();
  log = vi.spyOn(console, "log").mockImplementation(() => {});
  writeText = vi.fn(() => Promise.resolve());
  vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
  container = document.createElement("div");
  document.body.append(container);
  await act(() => render(<ExplorerView />, container));
  bridge.resolve(bridge.sent("open_root")[0], home);
  await settle();
  await frameDrawn();
});

afterEach(() => {
  act(() => render(null, container));
  container.remove();
  bridge.uninstall();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("a row's menu", () => {
  it("opens at the pointer on a right-click, instead of any other menu, first item focused", async () => {
    const event = await rightClick(row("notes.txt"), 40, 50);
    expect(event.defaultPrevented).toBe(true);
    expect(menu().getAttribute("role")).toBe("menu");
    expect(items().map((button) => button.textContent)).toEqual([
      "Open",
      "Open With ▸",
      "Rename",
      "Copy",
      "Cut",
      "Move to Trash",
      "Delete permanently",
      "Copy path",
      "Properties",
    ]);
    expect(menu().style.left).toBe("40px");
    expect(menu().style.top).toBe("50px");
    expect(document.activeElement).toBe(item("Open"));
  });

  it("opens below the row when asked for from the keyboard", async () => {
    const notes = row("notes.txt");
    notes.getBoundingClientRect = () => ({ left: 8, bottom: 90, top: 66, right: 100 });
    await rightClick(notes, 0, 0);
    expect([menu().style.left, menu().style.top]).toEqual(["8px", "90px"]);
  });

  it("is not opened by a right-click outside the rows", async () => {
    const event = await rightClick(container.querySelector(".dotfile-toggle"));
    expect(menu()).toBeNull();
    expect(event.defaultPrevented).toBe(false);
  });

  it.each([
    ["docs", { cmd: "open_dir", fullPath: "/home/ann/docs" }],
    ["notes.txt", { cmd: "open_file", path: "/home/ann/notes.txt" }],
  ])("'Open' on %s sends what a click on the row sends, and closes", async (name, expected) => {
    await click(row(name));
    const byClick = bridge.sent(expected.cmd).at(-1);
    await rightClick(row(name));
    await click(item("Open"));
    expect(bridge.sent(expected.cmd)).toHaveLength(2);
    const byMenu = bridge.sent(expected.cmd).at(-1);
    expect(byMenu).toMatchObject(expected);
    expect(Object.keys(byMenu)).toEqual(Object.keys(byClick));
    expect(menu()).toBeNull();
  });

  it("'Open' on an entry of unknown kind only logs, as a click does", async () => {
    const sent = bridge.messages.length;
    await rightClick(row("socket"));
    await click(item("Open"));
    expect(log).toHaveBeenCalledWith("Unknown file, cannot open");
    expect(bridge.messages).toHaveLength(sent);
  });

  it("'Copy path' puts the full path on the clipboard and closes", async () => {
    await rightClick(row("docs"));
    await click(item("Copy path"));
    expect(writeText).toHaveBeenCalledWith("/home/ann/docs");
    expect(menu()).toBeNull();
    expect(log).not.toHaveBeenCalled();
  });

  it("logs a clipboard that refuses the path, or that is missing", async () => {
    writeText.mockReturnValueOnce(Promise.reject("NotAllowedError"));
    await rightClick(row("docs"));
    await click(item("Copy path"));
    expect(log).toHaveBeenCalledWith("NotAllowedError");

    vi.stubGlobal("navigator", {});
    await rightClick(row("docs"));
    await click(item("Copy path"));
    expect(log).toHaveBeenCalledTimes(2);
    expect(log.mock.calls[1][0]).toBeInstanceOf(TypeError);
  });

  it("moves the focus with Up, Down, Home and End, wrapping around", async () => {
    await rightClick(row("docs"));
    const steps = [
      ["ArrowDown", "Open in Terminal"],
      ["ArrowDown", "Rename"],
      ["ArrowUp", "Open in Terminal"],
      ["ArrowUp", "Open"],
      ["ArrowUp", "Properties"],
      ["ArrowDown", "Open"],
      ["End", "Properties"],
      ["Home", "Open"],
    ];
    for (const [key, focused] of steps) {
      const event = await press(key);
      expect(event.defaultPrevented).toBe(true);
      expect(document.activeElement.textContent).toBe(focused);
    }
  });

  it.each(["Escape", "Tab"])(
    "closes on %s without acting, the focus back on the row",
    async (key) => {
      const docs = row("docs");
      docs.focus();
      const sent = bridge.messages.length;
      await rightClick(docs);
      await press(key);
      expect(menu()).toBeNull();
      expect(document.activeElement).toBe(docs);
      expect(bridge.messages).toHaveLength(sent);
    },
  );

  it("closes on a click elsewhere, which then acts as usual", async () => {
    await rightClick(row("docs"));
    const toggle = container.querySelector(".dotfile-toggle");
    await act(() => toggle.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(menu()).toBeNull();
    await click(toggle);
    expect(toggle.textContent).toBe("hide dotfiles");
  });

  it("closes when the list scrolls and moves to another row on its right-click", async () => {
    await rightClick(row("docs"));
    await act(() => window.dispatchEvent(new Event("scroll")));
    expect(menu()).toBeNull();

    await rightClick(row("docs"));
    await act(() => row("notes.txt").dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    await rightClick(row("notes.txt"), 70, 80);
    await click(item("Copy path"));
    expect(writeText).toHaveBeenCalledWith("/home/ann/notes.txt");
  });
});
