import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import folderGlyph from "@iconify-icons/ic/outline-folder";
import fileGlyph from "@iconify-icons/ic/outline-insert-drive-file";
import unknownGlyph from "@iconify-icons/ic/baseline-question-mark";
import { installFakeBridge } from "../testing/fakeBridge.js";
import { ExplorerView } from "./ExplorerView.jsx";

const entry = (name, file_type, is_dot_file = name.startsWith(".")) => ({
  name,
  full_path: `/Users/ann/${name}`,
  file_type,
  is_dot_file,
});
const home = {
  current_path: "/Users/ann",
  file_data: [
    entry("docs", "dir"),
    entry("notes.txt", "file"),
    entry(".profile", "file"),
    entry("socket", "unknown"),
  ],
};

let bridge;
let container;
let log;

// Lets answers run their promise reactions, then draws what they changed.
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

async function answer(message, value, outcome = "resolve") {
  bridge[outcome](message, value);
  await settle();
}

const fileWrapper = () => container.querySelector(".file-wrapper");
const listed = () => [...fileWrapper().children].map((button) => button.textContent);
const entryButton = (name) =>
  [...fileWrapper().children].find((button) => button.lastChild?.textContent === name);
const pathBar = () =>
  [...container.querySelector(".breadcrumb-wrapper").children].map((item) => item.textContent);
const toggle = () => container.querySelector("main > button");
const click = async (element) => {
  await act(() => element.click());
  await settle();
};

async function showHome() {
  await answer(bridge.sent("open_root").at(-1), home);
}

beforeEach(async () => {
  bridge = installFakeBridge();
  log = vi.spyOn(console, "log").mockImplementation(() => {});
  container = document.createElement("div");
  document.body.append(container);
  await act(() => render(<ExplorerView />, container));
});

afterEach(() => {
  window.scrollTo(0, 0);
  act(() => render(null, container));
  container.remove();
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("start", () => {
  it("lists the home directory once, showing only '..' and an empty path bar until then", () => {
    expect(bridge.messages).toHaveLength(1);
    expect(Object.keys(bridge.messages[0])).toEqual(["cmd", "callback", "error"]);
    expect(bridge.messages[0].cmd).toBe("open_root");
    expect(listed()).toEqual([".."]);
    expect(pathBar()).toEqual([]);
  });

  it("lays out search box, toggle, list and path bar in that order", () => {
    const main = container.querySelector("main");
    expect([...main.children].map((child) => child.tagName)).toEqual([
      "FORM",
      "BUTTON",
      "DIV",
      "DIV",
    ]);
    expect(main.children[2].className).toBe("file-wrapper");
    expect(main.children[3].className).toBe("breadcrumb-wrapper");
  });

  it("shows a listing's entries and path, leaving dot files out at first", async () => {
    await showHome();
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    expect(pathBar()).toEqual(["Users-", "ann"]);
    expect(log).not.toHaveBeenCalled();
  });

  it("logs a failed listing and shows nothing more; '..' tries again", async () => {
    await answer(bridge.messages[0], "Error reading root file system: gone", "reject");
    expect(log).toHaveBeenCalledWith("Error reading root file system: gone");
    expect(listed()).toEqual([".."]);
    expect(pathBar()).toEqual([]);

    await click(fileWrapper().firstElementChild);
    expect(bridge.sent("open_root")).toHaveLength(2);
    await showHome();
    expect(pathBar()).toEqual(["Users-", "ann"]);
  });
});

describe("entries", () => {
  beforeEach(showHome);

  it("descends into a directory on click", async () => {
    await click(entryButton("docs"));
    const [call] = bridge.sent("open_dir");
    expect(call).toMatchObject({ fullPath: "/Users/ann/docs" });
    expect(Object.keys(call)).toEqual(["cmd", "callback", "error", "fullPath"]);

    await answer(call, {
      current_path: "/Users/ann/docs",
      file_data: [entry("report.pdf", "file")],
    });
    expect(listed()).toEqual(["..", "report.pdf"]);
    expect(pathBar()).toEqual(["Users-", "ann-", "docs"]);
  });

  it("keeps list and path bar when a directory cannot be listed", async () => {
    await click(entryButton("docs"));
    const failure = "Error reading directory: Permission denied (os error 13)";
    await answer(bridge.sent("open_dir")[0], failure, "reject");
    expect(log).toHaveBeenCalledWith(failure);
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    expect(pathBar()).toEqual(["Users-", "ann"]);
  });

  it.each([
    ["success", "resolve", "Successfully opened file"],
    ["failure", "reject", "Error opening file: no such program"],
  ])("opens a file on click and logs the answer on %s", async (_, outcome, text) => {
    await click(entryButton("notes.txt"));
    const [call] = bridge.sent("open_file");
    expect(call).toMatchObject({ path: "/Users/ann/notes.txt" });
    expect(Object.keys(call)).toEqual(["cmd", "callback", "error", "path"]);
    await answer(call, text, outcome);
    expect(log).toHaveBeenCalledWith(text);
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
  });

  it("only logs when an entry of unknown kind is clicked", async () => {
    const sent = bridge.messages.length;
    await click(entryButton("socket"));
    expect(log).toHaveBeenCalledWith("Unknown file, cannot open");
    expect(bridge.messages).toHaveLength(sent);
  });

  it("returns to the home listing with '..'", async () => {
    await click(entryButton("docs"));
    await answer(bridge.sent("open_dir")[0], { current_path: "/Users/ann/docs", file_data: [] });
    expect(listed()).toEqual([".."]);

    await click(fileWrapper().firstElementChild);
    expect(bridge.sent("open_root")).toHaveLength(2);
    await showHome();
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    expect(pathBar()).toEqual(["Users-", "ann"]);
  });

  it("shows only the listing that answers the latest navigation", async () => {
    const docs = { current_path: "/Users/ann/docs", file_data: [entry("report.pdf", "file")] };
    // A slow folder clicked first, then home: the home listing comes first and stays.
    await click(entryButton("docs"));
    await click(fileWrapper().firstElementChild);
    await answer(bridge.sent("open_root").at(-1), home);
    await answer(bridge.sent("open_dir")[0], docs);
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    expect(pathBar()).toEqual(["Users-", "ann"]);

    // Answered in the order clicked, the earlier listing is skipped as well.
    await click(entryButton("docs"));
    await click(fileWrapper().firstElementChild);
    await answer(bridge.sent("open_dir")[1], docs);
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    await answer(bridge.sent("open_root").at(-1), { ...home, file_data: [] });
    expect(listed()).toEqual([".."]);
    expect(pathBar()).toEqual(["Users-", "ann"]);
    expect(log).not.toHaveBeenCalled();
  });

  it("shows the tooltip while the pointer is over an entry", async () => {
    const button = entryButton("notes.txt");
    await act(() => button.dispatchEvent(new MouseEvent("mouseenter")));
    const tooltip = button.querySelector(".tooltip");
    expect(tooltip.tagName).toBe("DIV");
    expect(tooltip.textContent).toBe("/Users/ann/notes.txt, type: file");
    expect(button.firstElementChild).toBe(tooltip);

    await act(() => button.dispatchEvent(new MouseEvent("mouseleave")));
    expect(button.querySelector(".tooltip")).toBeNull();
  });

  it("draws each kind's icon 15 pixels high before the name", () => {
    const glyphs = { docs: folderGlyph, "notes.txt": fileGlyph, socket: unknownGlyph };
    for (const [name, glyph] of Object.entries(glyphs)) {
      const button = entryButton(name);
      const icon = button.firstElementChild;
      expect(icon.tagName.toLowerCase()).toBe("svg");
      expect(icon.getAttribute("height")).toBe("15");
      expect(icon.getAttribute("width")).toBe("15");
      expect(icon.innerHTML).toContain(glyph.body.match(/d="([^"]+)"/)[1]);
      expect(button.lastChild.nodeType).toBe(Node.TEXT_NODE);
      expect(button.lastChild.textContent).toBe(name);
    }
    expect(fileWrapper().firstElementChild.querySelector("svg")).toBeNull();
  });
});

describe("long lists", () => {
  const many = Array.from({ length: 100000 }, (_, index) => entry(`file-${index}`, "file"));
  const rows = () => fileWrapper().querySelectorAll(":scope > button");

  it("puts only the rows near the viewport in the document and reaches the last one", async () => {
    await answer(bridge.messages[0], { current_path: "/Users/ann", file_data: many });
    expect(rows().length).toBeLessThan(200);
    expect(entryButton("file-0")).toBeDefined();
    const bottomSpacer = fileWrapper().lastElementChild;
    expect(bottomSpacer.tagName).toBe("DIV");
    expect(parseFloat(bottomSpacer.style.height)).toBeGreaterThan(0);

    await act(() => {
      window.scrollTo(0, 10_000_000);
      window.dispatchEvent(new Event("scroll"));
    });
    expect(rows().length).toBeLessThan(200);
    expect(entryButton("file-99999")).toBeDefined();
    expect(entryButton("file-0")).toBeUndefined();
    expect(fileWrapper().children[1].tagName).toBe("DIV");
  });
});

describe("dot-file toggle", () => {
  beforeEach(showHome);

  it("shows dot files after one click and hides them again after the next", async () => {
    expect(toggle().textContent).toBe("show dotfiles");
    expect(listed()).not.toContain(".profile");

    await click(toggle());
    expect(toggle().textContent).toBe("hide dotfiles");
    expect(listed()).toEqual(["..", "docs", "notes.txt", ".profile", "socket"]);

    await click(toggle());
    expect(toggle().textContent).toBe("show dotfiles");
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    expect(bridge.messages).toHaveLength(1);
  });
});

describe("path bar", () => {
  beforeEach(showHome);

  it("draws an item per piece with '-' between them and none for empty pieces", () => {
    const bar = container.querySelector(".breadcrumb-wrapper");
    expect(bar.tagName).toBe("DIV");
    const [users, ann] = bar.children;
    expect(users.tagName).toBe("DIV");
    expect(users.children[0].className).toBe("breadcrumb-item");
    expect(users.children[0].tagName).toBe("BUTTON");
    expect(users.children[1].tagName).toBe("SPAN");
    expect(users.children[1].textContent).toBe("-");
    expect(ann.children).toHaveLength(1);
  });

  it("lists an item's directory on click and then shows a trailing '-'", async () => {
    await click(container.querySelector(".breadcrumb-item"));
    const [call] = bridge.sent("open_dir");
    expect(call.fullPath).toBe("/Users/");
    await answer(call, { current_path: "/Users/", file_data: [entry("ann", "dir")] });
    expect(pathBar()).toEqual(["Users-"]);
    expect(listed()).toEqual(["..", "ann"]);
  });

  it("sends equal pieces to the first of them", async () => {
    await click(entryButton("docs"));
    await answer(bridge.sent("open_dir")[0], { current_path: "/a/x/b/x", file_data: [] });
    expect(pathBar()).toEqual(["a-", "x-", "b-", "x"]);
    const items = container.querySelectorAll(".breadcrumb-item");
    await click(items[3]);
    expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/a/x/");
  });
});

describe("search box", () => {
  const form = () => container.querySelector("form");
  const input = () => container.querySelector("input");

  async function submit(text) {
    input().value = text;
    await act(() => input().dispatchEvent(new Event("input", { bubbles: true })));
    const event = new Event("submit", { bubbles: true, cancelable: true });
    await act(() => form().dispatchEvent(event));
    await settle();
    return event;
  }

  it("is a form holding one text field with an empty class attribute", () => {
    expect(form().children).toHaveLength(1);
    expect(input().getAttribute("type")).toBe("text");
    expect(input().getAttribute("class")).toBe("");
  });

  it("subscribes first and searches the shown directory once subscribed", async () => {
    await showHome();
    const event = await submit("not");
    expect(event.defaultPrevented).toBe(true);
    const [subscription] = bridge.subscriptions("incoming-data");
    expect(subscription).toBeDefined();
    expect(bridge.sent("search_files")).toEqual([]);

    await answer(subscription, 12);
    const [search] = bridge.sent("search_files");
    expect(Object.keys(search)).toEqual(["cmd", "callback", "error", "q", "path"]);
    expect(search).toMatchObject({ q: "not", path: "/Users/ann" });
  });

  it("replaces the list with each event's matches until the last event, which only logs", async () => {
    await showHome();
    await submit("o");
    const [subscription] = bridge.subscriptions("incoming-data");
    await answer(subscription, 12);

    const found = [entry("docs", "dir"), entry("notes.txt", "file")];
    await act(() => bridge.deliver(subscription, { data: found.slice(0, 1), done: false }));
    expect(listed()).toEqual(["..", "docs"]);
    await act(() => bridge.deliver(subscription, { data: found, done: false }));
    expect(listed()).toEqual(["..", "docs", "notes.txt"]);
    expect(log).not.toHaveBeenCalled();

    await act(() => bridge.deliver(subscription, { data: [], done: true }));
    expect(log).toHaveBeenCalledWith("Done searching");
    expect(listed()).toEqual(["..", "docs", "notes.txt"]);
    expect(pathBar()).toEqual(["Users-", "ann"]);
  });

  it("logs a refused subscription and then sends no search", async () => {
    await showHome();
    await submit("x");
    await answer(bridge.subscriptions("incoming-data")[0], "listen refused", "reject");
    expect(log).toHaveBeenCalledWith("listen refused");
    expect(bridge.sent("search_files")).toEqual([]);
  });

  it("ignores the search's own answers", async () => {
    await showHome();
    await submit("x");
    await answer(bridge.subscriptions("incoming-data")[0], 12);
    await answer(bridge.sent("search_files")[0], "Error searching: gone", "reject");
    expect(log).not.toHaveBeenCalled();
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
  });

  it("searches from the empty path before any listing has arrived", async () => {
    await submit("");
    await answer(bridge.subscriptions("incoming-data")[0], 12);
    expect(bridge.sent("search_files")[0]).toMatchObject({ q: "", path: "" });
  });

  it("searches below a path item's directory with its trailing '/'", async () => {
    await showHome();
    await click(container.querySelector(".breadcrumb-item"));
    await answer(bridge.sent("open_dir")[0], { current_path: "/Users/", file_data: [] });
    await submit("ann");
    await answer(bridge.subscriptions("incoming-data")[0], 12);
    expect(bridge.sent("search_files")[0]).toMatchObject({ q: "ann", path: "/Users/" });
  });
});
