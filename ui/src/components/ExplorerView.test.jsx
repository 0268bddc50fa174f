// Tests of the whole view against a fake bridge: what the user sees and what goes to the backend.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import folderGlyph from "@iconify-icons/ic/outline-folder";
import fileGlyph from "@iconify-icons/ic/outline-insert-drive-file";
import unknownGlyph from "@iconify-icons/ic/baseline-question-mark";
import linkGlyph from "@iconify-icons/ic/outline-link";
import emblemGlyph from "@iconify-icons/ic/baseline-call-made";
import { expandValue } from "../bridge/runtime.js";
import { modifiedText } from "../lib/dateText.js";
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
// A row's name is its name cell's text, without its icon, tooltip, folder or details.
const rowName = (button) => button.querySelector(".entry-name")?.textContent ?? button.textContent;
const listed = () => [...fileWrapper().children].map(rowName);
const entryButton = (name) =>
  [...fileWrapper().children].find((button) => rowName(button) === name);
const pathBar = () =>
  [...container.querySelector(".breadcrumb-wrapper").children].map((item) => item.textContent);
const toggle = () => container.querySelector(".dotfile-toggle");
const sortToggle = () => container.querySelector(".sort-toggle");
const status = () => container.querySelector(".status-line").textContent;
// What the status line says of the home folder while nothing else takes it over.
const HOME_SUMMARY = "1 folder, 2 files (1 hidden)";
const pathItems = () => [...container.querySelectorAll(".breadcrumb-item")];
const click = async (element) => {
  await act(() => element.click());
  await settle();
};

// Once the frame that shows a listing is out, the page asks for its free space.
const frameDrawn = () =>
  act(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

async function showHome() {
  await answer(bridge.sent("open_root").at(-1), home);
  await frameDrawn();
}

beforeEach(async () => {
  bridge = installFakeBridge();
  log = vi.spyOn(console, "log").mockImplementation(() => {});
  // Lists in the order given, unless a test chooses another.
  window.localStorage.setItem("tarnwick.order", "directory");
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
  it("lists the home directory once and listens for changes of the shown folder", () => {
    expect(bridge.sent("open_root")).toHaveLength(1);
    expect(Object.keys(bridge.messages[0])).toEqual(["cmd", "callback", "error"]);
    expect(bridge.messages[0].cmd).toBe("open_root");
    expect(bridge.subscriptions("folder-changed")).toHaveLength(1);
    // Nothing in the list or the path bar until the first answer.
    expect(listed()).toEqual([]);
    expect(pathBar()).toEqual([]);
  });

  it("lays out the sidebar, the toolbar (buttons, search box, toggles, status line, headers), list and path bar", () => {
    const main = container.querySelector("main");
    expect([...main.children].map((child) => child.className)).toEqual([
      "sidebar",
      "toolbar",
      "file-wrapper",
      "breadcrumb-wrapper",
    ]);
    const toolbar = main.children[1];
    expect([...toolbar.children].map((child) => child.className)).toEqual([
      "toolbar-row",
      "status-line",
      "column-header",
    ]);
    const row = toolbar.children[0];
    expect([...row.children].map((child) => child.tagName)).toEqual(["DIV", "FORM", "DIV"]);
    expect(row.children[2].textContent).toBe("show dotfilesdirectory order");
    expect(toolbar.children[2].textContent).toBe("NameSizeModifiedType");
  });

  it("shows a listing's entries and path, leaving dot files out at first, and watches it", async () => {
    await showHome();
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    expect(pathBar()).toEqual(["/", "Users-", "ann"]);
    expect(log).not.toHaveBeenCalled();
    const [watch] = bridge.sent("watch_dir");
    expect(watch).toMatchObject({ path: "/Users/ann" });
    expect(Object.keys(watch)).toEqual(["cmd", "callback", "error", "path"]);
  });

  it("logs a failed home listing, shows it in the status line and lists / instead", async () => {
    const failure =
      "Error reading root file system: Error reading directory No such file or directory (os error 2)";
    await answer(bridge.messages[0], failure, "reject");
    expect(log).toHaveBeenCalledWith(failure);
    expect(status()).toBe("Cannot open the home folder: No such file or directory (os error 2)");
    expect(listed()).toEqual([]);
    expect(bridge.sent("watch_dir")).toEqual([]);
    const [root] = bridge.sent("open_dir");
    expect(root.fullPath).toBe("/");
    await answer(root, { current_path: "/", file_data: [entry("Users", "dir")] });
    // At "/" there is no ".." row.
    expect(listed()).toEqual(["Users"]);
    expect(pathBar()).toEqual(["/"]);
    expect(status()).toBe("Cannot open the home folder: No such file or directory (os error 2)");
    expect(bridge.sent("watch_dir").map((call) => call.path)).toEqual(["/"]);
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
    expect(pathBar()).toEqual(["/", "Users-", "ann-", "docs"]);
  });

  it("keeps list and path bar when a directory cannot be listed, and says why for a while", async () => {
    await click(entryButton("docs"));
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const failure = "Error reading directory Permission denied (os error 13)";
      bridge.reject(bridge.sent("open_dir")[0], failure);
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(log).toHaveBeenCalledWith(failure);
      expect(status()).toBe("Cannot open folder /Users/ann/docs: Permission denied (os error 13)");
      const line = container.querySelector(".status-line");
      expect([line.getAttribute("role"), line.getAttribute("aria-live")]).toEqual([
        "status",
        "polite",
      ]);
      expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
      expect(pathBar()).toEqual(["/", "Users-", "ann"]);

      await act(() => vi.advanceTimersByTimeAsync(4900));
      expect(status()).not.toBe("");
      await act(() => vi.advanceTimersByTimeAsync(200));
      expect(status()).toBe(HOME_SUMMARY);
    } finally {
      vi.useRealTimers();
    }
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
    expect(status()).toBe(
      outcome === "reject" ? "Cannot open /Users/ann/notes.txt: no such program" : HOME_SUMMARY,
    );
  });

  it("only logs and says so when an entry of unknown kind is clicked", async () => {
    const sent = bridge.messages.length;
    await click(entryButton("socket"));
    expect(log).toHaveBeenCalledWith("Unknown file, cannot open");
    expect(status()).toBe("Cannot open socket: it is neither a file nor a folder");
    expect(bridge.messages).toHaveLength(sent);
  });

  it("acts once on a double-click: its second click is ignored", async () => {
    const second = (element) =>
      act(() => element.dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 2 })));
    await act(() =>
      entryButton("notes.txt").dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 })),
    );
    await second(entryButton("notes.txt"));
    expect(bridge.sent("open_file")).toHaveLength(1);
    await second(entryButton("docs"));
    await second(pathItems()[0]);
    await second(fileWrapper().firstElementChild);
    expect(bridge.sent("open_dir")).toHaveLength(0);
    expect(bridge.sent("open_root")).toHaveLength(1);
  });

  it("opens the parent folder with '..'", async () => {
    await click(entryButton("docs"));
    await answer(bridge.sent("open_dir")[0], { current_path: "/Users/ann/docs", file_data: [] });
    expect(listed()).toEqual([".."]);

    await click(fileWrapper().firstElementChild);
    expect(bridge.sent("open_root")).toHaveLength(1);
    expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/Users/ann");
    await answer(bridge.sent("open_dir").at(-1), home);
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    expect(pathBar()).toEqual(["/", "Users-", "ann"]);
  });

  it("skips an earlier listing whichever order the listings are answered in", async () => {
    const docs = { current_path: "/Users/ann/docs", file_data: [entry("report.pdf", "file")] };
    // A slow folder clicked first, then home: the home listing comes first and stays.
    const homeButton = () => container.querySelector(".nav-home");
    await click(entryButton("docs"));
    await click(homeButton());
    await answer(bridge.sent("open_root").at(-1), home);
    await answer(bridge.sent("open_dir")[0], docs);
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    expect(pathBar()).toEqual(["/", "Users-", "ann"]);

    // Answered in the order clicked, the earlier listing is skipped as well.
    await click(entryButton("docs"));
    await click(homeButton());
    await answer(bridge.sent("open_dir")[1], docs);
    expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
    await answer(bridge.sent("open_root").at(-1), { ...home, file_data: [] });
    expect(listed()).toEqual([".."]);
    expect(pathBar()).toEqual(["/", "Users-", "ann"]);
    expect(log).not.toHaveBeenCalled();
  });

  it("shows the tooltip once the pointer has rested on an entry for a moment", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const button = entryButton("notes.txt");
      await act(() => button.dispatchEvent(new MouseEvent("mouseenter")));
      await act(() => vi.advanceTimersByTime(400));
      expect(button.querySelector(".tooltip")).toBeNull();
      await act(() => vi.advanceTimersByTime(100));
      const tooltip = button.querySelector(".tooltip");
      expect(tooltip.tagName).toBe("DIV");
      expect(tooltip.textContent).toBe("/Users/ann/notes.txt, type: file");
      expect(button.firstElementChild).toBe(tooltip);

      await act(() => button.dispatchEvent(new MouseEvent("mouseleave")));
      expect(button.querySelector(".tooltip")).toBeNull();
      // Leaving before the moment is up shows nothing.
      await act(() => button.dispatchEvent(new MouseEvent("mouseenter")));
      await act(() => button.dispatchEvent(new MouseEvent("mouseleave")));
      await act(() => vi.advanceTimersByTime(1000));
      expect(button.querySelector(".tooltip")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("names each row by its kind and marks the list as a listbox of options", () => {
    const wrapper = fileWrapper();
    expect(wrapper.getAttribute("role")).toBe("listbox");
    expect(wrapper.getAttribute("aria-label")).toBe("Folder /Users/ann");
    const rows = [...wrapper.querySelectorAll(":scope > button")];
    expect(rows.map((row) => row.getAttribute("role"))).toEqual([
      "option",
      "option",
      "option",
      "option",
    ]);
    expect(rows.map((row) => row.getAttribute("aria-label"))).toEqual([
      "parent folder",
      "folder docs",
      "file notes.txt",
      "unknown socket",
    ]);
    expect(rows.map((row) => row.getAttribute("aria-posinset"))).toEqual(["1", "2", "3", "4"]);
    expect(new Set(rows.map((row) => row.getAttribute("aria-setsize")))).toEqual(new Set(["4"]));
    const field = container.querySelector("input");
    expect(field.getAttribute("aria-label")).toBe("Search below this folder");
    const bar = container.querySelector(".breadcrumb-wrapper");
    expect([bar.getAttribute("role"), bar.getAttribute("aria-label")]).toEqual([
      "navigation",
      "Path",
    ]);
    expect(pathItems().map((item) => item.getAttribute("aria-current"))).toEqual([
      null,
      null,
      "location",
    ]);
  });

  it("draws each kind's icon 15 pixels high before the name", () => {
    const glyphs = { docs: folderGlyph, "notes.txt": fileGlyph, socket: unknownGlyph };
    for (const [name, glyph] of Object.entries(glyphs)) {
      const button = entryButton(name);
      const icon = button.querySelector(".entry-title").firstElementChild;
      expect(icon.tagName.toLowerCase()).toBe("svg");
      expect(icon.getAttribute("height")).toBe("15");
      expect(icon.getAttribute("width")).toBe("15");
      expect(icon.innerHTML).toContain(glyph.body.match(/d="([^"]+)"/)[1]);
      expect(icon.nextElementSibling.className).toBe("entry-name");
      expect(icon.nextElementSibling.textContent).toBe(name);
    }
    expect(fileWrapper().firstElementChild.querySelector("svg")).toBeNull();
  });
});

describe("links", () => {
  const glyphPath = (glyph) => glyph.body.match(/d="([^"]+)"/)[1];

  it("draws a link as what it leads to with an arrow in the corner, and names it a link", async () => {
    const symlink = { mime: "inode/symlink", description: "Symbolic link", kind: "link" };
    await answer(bridge.messages[0], {
      current_path: "/Users/ann",
      file_data: [
        entry("docs", "dir"),
        { ...entry("to-docs", "dir"), link: true },
        { ...entry("dangling", "unknown"), type: symlink, link: true },
      ],
    });
    const icon = (name) => entryButton(name).querySelector(".entry-title").firstElementChild;
    const label = (name) => entryButton(name).getAttribute("aria-label");

    const marked = icon("to-docs");
    expect(marked.className).toBe("link-icon");
    const [glyph, emblem] = marked.children;
    expect(glyph.innerHTML).toContain(glyphPath(folderGlyph));
    expect(emblem.getAttribute("class")).toBe("link-emblem");
    expect(emblem.innerHTML).toContain(glyphPath(emblemGlyph));
    expect(label("to-docs")).toBe("folder to-docs (link)");
    // A link that leads nowhere has the link glyph itself, with no arrow on it.
    expect(icon("dangling").tagName.toLowerCase()).toBe("svg");
    expect(icon("dangling").innerHTML).toContain(glyphPath(linkGlyph));
    expect(label("dangling")).toBe("unknown dangling (link)");
    expect(icon("docs").tagName.toLowerCase()).toBe("svg");
    expect(label("docs")).toBe("folder docs");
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

describe("a large listing's first rows", () => {
  it("gives way to the true last rows when the list is scrolled to its end at once", async () => {
    window.localStorage.setItem("tarnwick.order", "name");
    act(() => render(null, container));
    await act(() => render(<ExplorerView />, container));
    // The view's effects (its scroll listener among them) run once a frame is out, or soon after.
    await act(() => new Promise((resolve) => setTimeout(resolve, 150)));
    const count = 5000;
    const names = Array.from({ length: count }, (_, index) => `file ${(index * 7) % count}`);
    const compact = {
      names,
      kinds: "f".repeat(count),
      parents: ["/Users/ann/"],
      runs: [0, count],
      paths: [],
      sizes: names.map(() => 1),
      modified: names.map(() => 0),
      types: names.map(() => null),
      type_table: [],
    };
    const value = expandValue("listing", { current_path: "/Users/ann", file_data: compact });
    // No frame is drawn meanwhile: the whole list is not made before the scroll needs it.
    vi.spyOn(window, "requestAnimationFrame").mockImplementation(() => 0);
    // Elements lie where the page, scrolled, puts them: the list's top stays put.
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(() => {
      const top = -window.scrollY;
      return { top, bottom: top + 28, left: 0, right: 0, width: 0, height: 28, x: 0, y: top };
    });
    await answer(bridge.sent("open_root").at(-1), value);
    expect(listed().slice(1, 4)).toEqual(["file 0", "file 1", "file 2"]);

    await act(() => {
      window.scrollTo(0, 10_000_000);
      window.dispatchEvent(new Event("scroll"));
    });
    const rows = [...fileWrapper().querySelectorAll(":scope > button[data-index]")];
    expect(rows.at(-1).getAttribute("data-index")).toBe(String(count - 1));
    expect(rowName(rows.at(-1))).toBe(`file ${count - 1}`);
    expect(rowName(rows.at(-2))).toBe(`file ${count - 2}`);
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
    expect(bridge.sent("open_root")).toHaveLength(1);
  });
});

describe("path bar", () => {
  beforeEach(showHome);

  it("draws the root item, then an item per piece with '-' between them", () => {
    const bar = container.querySelector(".breadcrumb-wrapper");
    expect(bar.tagName).toBe("DIV");
    const [root, users, ann] = bar.children;
    expect(root.children).toHaveLength(1);
    expect(root.children[0].textContent).toBe("/");
    expect(users.tagName).toBe("DIV");
    expect(users.children[0].className).toBe("breadcrumb-item");
    expect(users.children[0].tagName).toBe("BUTTON");
    expect(users.children[1].tagName).toBe("SPAN");
    expect(users.children[1].textContent).toBe("-");
    expect(ann.children).toHaveLength(1);
  });

  it("lists an item's directory on click, with no '-' after its last piece", async () => {
    await click(pathItems()[1]);
    const [call] = bridge.sent("open_dir");
    expect(call.fullPath).toBe("/Users/");
    await answer(call, { current_path: "/Users/", file_data: [entry("ann", "dir")] });
    expect(pathBar()).toEqual(["/", "Users"]);
    expect(listed()).toEqual(["..", "ann"]);
    expect(pathItems()[1].getAttribute("aria-current")).toBe("location");
  });

  it("opens the root from its item, marked current while it is shown", async () => {
    await click(pathItems()[0]);
    const [call] = bridge.sent("open_dir");
    expect(call.fullPath).toBe("/");
    await answer(call, { current_path: "/", file_data: [entry("Users", "dir")] });
    expect(pathBar()).toEqual(["/"]);
    expect(pathItems()[0].getAttribute("aria-current")).toBe("location");
  });

  it("sends each of two equal pieces to its own position", async () => {
    await click(entryButton("docs"));
    const repeated = "/home/Projects/scripts/Projects/inner";
    await answer(bridge.sent("open_dir")[0], { current_path: repeated, file_data: [] });
    expect(pathBar()).toEqual(["/", "home-", "Projects-", "scripts-", "Projects-", "inner"]);
    await click(pathItems()[4]);
    expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/home/Projects/scripts/Projects/");
    await click(pathItems()[2]);
    expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/home/Projects/");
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
    expect(Object.keys(search)).toEqual([
      "cmd",
      "callback",
      "error",
      "q",
      "path",
      "searchId",
      "matchNames",
      "ignoreCase",
      "includeHidden",
    ]);
    // Names, any case and accents; hidden folders only while dot files are shown.
    expect(search).toMatchObject({
      q: "not",
      path: "/Users/ann",
      matchNames: true,
      ignoreCase: true,
      includeHidden: false,
    });
    expect(search.searchId).toEqual(expect.any(String));
  });

  it("replaces the list with each event's matches; the last event ends the search", async () => {
    await showHome();
    await submit("o");
    const [subscription] = bridge.subscriptions("incoming-data");
    await answer(subscription, 12);
    const { searchId } = bridge.sent("search_files")[0];

    const found = [entry("docs", "dir"), entry("notes.txt", "file")];
    await act(() =>
      bridge.emit("incoming-data", { data: found.slice(0, 1), done: false, searchId }),
    );
    expect(listed()).toEqual(["..", "docs"]);
    await act(() => bridge.emit("incoming-data", { data: found, done: false, searchId }));
    expect(listed()).toEqual(["..", "docs", "notes.txt"]);
    expect(log).not.toHaveBeenCalled();

    await act(() => bridge.emit("incoming-data", { data: found, done: true, searchId }));
    expect(log).toHaveBeenCalledWith("Done searching");
    expect(listed()).toEqual(["..", "docs", "notes.txt"]);
    expect(pathBar()).toEqual(["/", "Users-", "ann"]);
  });

  it("logs a refused subscription and then sends no search", async () => {
    await showHome();
    await submit("x");
    await answer(bridge.subscriptions("incoming-data")[0], "listen refused", "reject");
    expect(log).toHaveBeenCalledWith("listen refused");
    expect(bridge.sent("search_files")).toEqual([]);
  });

  it("ignores the search's own answer", async () => {
    await showHome();
    await submit("x");
    await answer(bridge.subscriptions("incoming-data")[0], 12);
    await answer(bridge.sent("search_files")[0], null);
    expect(log).not.toHaveBeenCalled();
    expect(listed()).toEqual([".."]);
    expect(status()).toBe("Searching below /Users/ann\u2026 0 matches");
  });

  it("shows the failure of the search it follows, and only logs one it left", async () => {
    await showHome();
    await submit("x");
    await answer(bridge.subscriptions("incoming-data")[0], 12);
    const walkText =
      "Error getting entry: IO error for operation on /Users/ann: No such file or directory (os error 2)";
    await answer(bridge.sent("search_files")[0], walkText, "reject");
    expect(log).toHaveBeenCalledWith(walkText);
    expect(listed()).toEqual([".."]);
    expect(status()).toBe("Cannot search /Users/ann: No such file or directory (os error 2)");

    // Later searches use the page's one subscription.
    await submit("y");
    await submit("z");
    await answer(bridge.sent("search_files")[1], "Error searching: gone", "reject");
    expect(log).toHaveBeenLastCalledWith("Error searching: gone");
    expect(status()).toBe("Cannot search /Users/ann: No such file or directory (os error 2)");
  });

  it("searches from the empty path before any listing has arrived", async () => {
    await submit("");
    await answer(bridge.subscriptions("incoming-data")[0], 12);
    expect(bridge.sent("search_files")[0]).toMatchObject({ q: "", path: "" });
  });

  it("searches below a path item's directory with its trailing '/'", async () => {
    await showHome();
    await click(pathItems()[1]);
    await answer(bridge.sent("open_dir")[0], { current_path: "/Users/", file_data: [] });
    await submit("ann");
    await answer(bridge.subscriptions("incoming-data")[0], 12);
    expect(bridge.sent("search_files")[0]).toMatchObject({ q: "ann", path: "/Users/" });
  });
});

describe("search as a mode", () => {
  const input = () => container.querySelector("input");
  const deep = {
    name: "index.js",
    full_path: "/Users/ann/docs/old/index.js",
    file_type: "file",
    is_dot_file: false,
  };
  const docs = entry("docs", "dir");
  const press = async (key, target = document.activeElement || document.body) => {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
    await act(() => target.dispatchEvent(event));
    await settle();
    return event;
  };

  // Types `text` and presses Enter; the page's subscription is answered when new and the search
  // sent. Returns the search's name and a function that emits one of its events.
  async function startSearch(text) {
    input().value = text;
    await act(() => input().dispatchEvent(new Event("input", { bubbles: true })));
    await act(() =>
      container
        .querySelector("form")
        .dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
    );
    await settle();
    // The page subscribes at its first search only; later ones use that subscription.
    const subscriptions = bridge.subscriptions("incoming-data");
    expect(subscriptions).toHaveLength(1);
    if (bridge.listening("incoming-data") === 0) await answer(subscriptions[0], 41);
    const { searchId } = bridge.sent("search_files").at(-1);
    const send = (data, done = false, id = searchId) =>
      act(() => bridge.emit("incoming-data", { data, done, searchId: id }));
    return { searchId, send };
  }
  const stops = () => bridge.sent("stop_search").map((message) => message.searchId);

  beforeEach(showHome);

  it("gives every search a name of its own and shows its progress, then its outcome", async () => {
    const first = await startSearch("o");
    expect(listed()).toEqual([".."]);
    expect(fileWrapper().getAttribute("aria-label")).toBe("Search results");
    expect(status()).toBe("Searching below /Users/ann\u2026 0 matches");
    const statusLine = container.querySelector(".status-line");
    expect(statusLine.getAttribute("aria-live")).toBe("polite");
    await first.send([docs]);
    expect(status()).toBe("Searching below /Users/ann\u2026 1 match");
    const many = Array.from({ length: 1234 }, (_, i) => entry(`n${i}`, "file"));
    await first.send(many);
    expect(status()).toBe("Searching below /Users/ann\u2026 1,234 matches");
    await first.send(many, true);
    expect(status()).toBe("1,234 matches");

    const second = await startSearch("o");
    expect(second.searchId).not.toBe(first.searchId);
    await second.send([docs], true);
    expect(status()).toBe("1 match");
    expect(stops()).toEqual([]); // both had ended
  });

  it("shows nothing of an older search: a new one that finds nothing shows no rows", async () => {
    const first = await startSearch("locale");
    await first.send([docs, entry("notes.txt", "file")]);
    const second = await startSearch("zzzqqq");
    expect(stops()).toEqual([first.searchId]);
    expect(listed()).toEqual([".."]);
    // The older search goes on sending until it hears of the stop; nothing of it shows.
    await first.send([docs, entry("notes.txt", "file"), entry("socket", "unknown")]);
    await first.send([docs, entry("notes.txt", "file"), entry("socket", "unknown")], true);
    expect(listed()).toEqual([".."]);
    expect(status()).toBe("Searching below /Users/ann\u2026 0 matches");
    await second.send([], true);
    expect(listed()).toEqual([".."]);
    expect(status()).toBe("No matches");
    // The page's one listener logs each end it hears of: the older search's and the newer's.
    expect(log.mock.calls.filter(([line]) => line === "Done searching")).toHaveLength(2);
  });

  it("handles an update once however many searches ran before", async () => {
    let last;
    for (let count = 0; count < 5; count++) last = await startSearch(`o${count}`);
    expect(bridge.subscriptions("incoming-data")).toHaveLength(1);
    expect(bridge.listening("incoming-data")).toBe(1);
    const marks = vi.spyOn(performance, "mark");
    await last.send([docs]);
    expect(marks.mock.calls.filter(([name]) => name === "search")).toHaveLength(1);
    expect(listed()).toEqual(["..", "docs"]);
    await last.send([docs], true);
    expect(log.mock.calls.filter(([line]) => line === "Done searching")).toHaveLength(1);
    expect(status()).toBe("1 match");
  });

  it("ignores events of searches the page did not name", async () => {
    await startSearch("o");
    await act(() => bridge.emit("incoming-data", { data: [docs], done: false }));
    await act(() => bridge.emit("incoming-data", { data: [docs], done: false, searchId: "x" }));
    expect(listed()).toEqual([".."]);
  });

  it("stops following a search when the user goes to a folder, whatever the way", async () => {
    const ways = [
      ["a folder among the matches", () => click(entryButton("docs"))],
      ["'..'", () => click(fileWrapper().firstElementChild)],
      ["a path item", () => click(container.querySelectorAll(".breadcrumb-item")[1])],
      ["Backspace", () => press("Backspace", fileWrapper())],
      [
        "Alt+Up",
        async () => {
          const event = new KeyboardEvent("keydown", {
            key: "ArrowUp",
            altKey: true,
            bubbles: true,
          });
          await act(() => fileWrapper().dispatchEvent(event));
          await settle();
        },
      ],
    ];
    for (const [way, go] of ways) {
      const search = await startSearch("o");
      await search.send([docs]);
      const listings = bridge.messages.filter((m) => m.cmd === "open_dir" || m.cmd === "open_root");
      await go();
      expect(stops().at(-1), way).toBe(search.searchId);
      const asked = bridge.messages.filter((m) => m.cmd === "open_dir" || m.cmd === "open_root");
      expect(asked.length, way).toBe(listings.length + 1);
      // Until the listing comes, the matches stay; the search's later events change nothing.
      await search.send([docs, entry("notes.txt", "file")]);
      expect(listed(), way).toEqual(["..", "docs"]);
      await answer(asked.at(-1), home);
      expect(listed(), way).toEqual(["..", "docs", "notes.txt", "socket"]);
      expect(status(), way).toBe(HOME_SUMMARY);
      await search.send([docs, entry("notes.txt", "file"), entry("socket", "unknown")], true);
      expect(listed(), way).toEqual(["..", "docs", "notes.txt", "socket"]);
      expect(fileWrapper().getAttribute("aria-label"), way).toBe("Folder /Users/ann");
    }
  });

  it("sends no search the user left before its subscription was in place", async () => {
    input().value = "slow";
    await act(() => input().dispatchEvent(new Event("input", { bubbles: true })));
    await act(() =>
      container.querySelector("form").dispatchEvent(new Event("submit", { cancelable: true })),
    );
    await settle();
    await click(fileWrapper().firstElementChild);
    await answer(bridge.subscriptions("incoming-data")[0], 7);
    expect(bridge.sent("search_files")).toEqual([]);
  });

  it("drops a listing asked for before the search began", async () => {
    await click(entryButton("docs"));
    const [late] = bridge.sent("open_dir");
    const search = await startSearch("o");
    await answer(late, { current_path: "/Users/ann/docs", file_data: [] });
    await search.send([docs]);
    expect(listed()).toEqual(["..", "docs"]);
    expect(pathBar()).toEqual(["/", "Users-", "ann"]);
  });

  it("leaves the matches with Escape in the field or on the list, reading the folder again", async () => {
    for (const target of [() => input(), () => fileWrapper().querySelector("[data-index]")]) {
      const search = await startSearch("notes");
      await search.send([entry("notes.txt", "file")]);
      const element = target();
      element.focus();
      const event = await press("Escape", element);
      expect(event.defaultPrevented).toBe(true);
      expect(stops().at(-1)).toBe(search.searchId);
      const reread = bridge.sent("open_dir").at(-1);
      expect(reread.fullPath).toBe("/Users/ann");
      await search.send([entry("notes.txt", "file"), docs]);
      await answer(reread, home);
      expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
      expect(status()).toBe(HOME_SUMMARY);
      expect(input().value).toBe("notes");
      expect(pathBar()).toEqual(["/", "Users-", "ann"]);
    }
    expect(bridge.sent("open_dir")).toHaveLength(2);
    // With a folder shown, Escape on the list asks nothing.
    await press("Escape", fileWrapper().querySelector("[data-index]"));
    expect(bridge.sent("open_dir")).toHaveLength(2);
  });

  it("sends no stop for a search that had ended", async () => {
    const search = await startSearch("o");
    await search.send([docs], true);
    await press("Escape", input());
    expect(stops()).toEqual([]);
    expect(bridge.sent("open_dir")).toHaveLength(1);
  });

  it("shows each match's folder below the folder searched, dimmed in its own span", async () => {
    const search = await startSearch("i");
    await search.send([deep, entry("notes.txt", "file")], true);
    const row = entryButton("index.js");
    const folder = row.querySelector(".result-folder");
    expect(folder.textContent).toBe("docs/old");
    expect(row.getAttribute("aria-label")).toBe("file index.js in docs/old");
    expect(entryButton("notes.txt").querySelector(".result-folder")).toBeNull();
    expect(entryButton("notes.txt").getAttribute("aria-label")).toBe("file notes.txt");

    // The tooltip still names the full path and the kind.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      await act(() => row.dispatchEvent(new MouseEvent("mouseenter")));
      await act(() => vi.advanceTimersByTime(600));
    } finally {
      vi.useRealTimers();
    }
    expect(row.querySelector(".tooltip")?.textContent).toBe(
      "/Users/ann/docs/old/index.js, type: file",
    );

    // Clicking opens as before; a listing shows no folders.
    await click(row);
    expect(bridge.sent("open_file").at(-1).path).toBe("/Users/ann/docs/old/index.js");
    await press("Escape", input());
    await answer(bridge.sent("open_dir").at(-1), home);
    expect(container.querySelector(".result-folder")).toBeNull();
  });

  it("searches again with F5 while matches are shown", async () => {
    const search = await startSearch("o");
    await search.send([docs]);
    const listings = bridge.sent("open_dir").length;
    await press("F5", fileWrapper());
    expect(stops()).toEqual([search.searchId]);
    // The page listens for search events already: the search goes out at once.
    expect(bridge.subscriptions("incoming-data")).toHaveLength(1);
    await settle();
    const again = bridge.sent("search_files").at(-1);
    expect(again).toMatchObject({ q: "o", path: "/Users/ann" });
    expect(again.searchId).not.toBe(search.searchId);
    expect(bridge.sent("open_dir").length).toBe(listings);
    expect(listed()).toEqual([".."]);
    expect(status()).toBe("Searching below /Users/ann\u2026 0 matches");
  });

  it("walks hidden folders while dot files are shown, and says so", async () => {
    await click(toggle());
    const search = await startSearch("o");
    expect(bridge.sent("search_files").at(-1).includeHidden).toBe(true);
    expect(status()).toBe("Searching below /Users/ann, hidden folders included\u2026 0 matches");
    await search.send([docs], true);
    expect(status()).toBe("1 match");
  });

  describe("in the history", () => {
    const docsListing = { current_path: "/Users/ann/docs", file_data: [entry("old", "dir")] };
    const altKey = async (key) => {
      const event = new KeyboardEvent("keydown", { key, altKey: true, bubbles: true });
      await act(() => (document.activeElement || document.body).dispatchEvent(event));
      await settle();
    };
    const matches = [entry("notes.txt", "file"), docs, entry("socket", "unknown")];
    const selectedIndex = () =>
      fileWrapper().querySelector('[aria-selected="true"]')?.dataset.index ?? null;

    it("goes back to complete results without searching, the focus where it was", async () => {
      const search = await startSearch("o");
      await search.send(matches, true);
      // The ring moves onto "docs", which Enter opens.
      await press("ArrowDown", fileWrapper());
      await press("Enter", fileWrapper());
      await answer(bridge.sent("open_dir").at(-1), docsListing);
      expect(listed()).toEqual(["..", "old"]);
      const searches = bridge.sent("search_files").length;
      const listings = bridge.sent("open_dir").length;

      await altKey("ArrowLeft");
      expect(bridge.sent("search_files").length).toBe(searches);
      expect(bridge.sent("open_dir").length).toBe(listings);
      expect(listed().map((text) => text.split("/")[0])).toEqual([
        "..",
        "notes.txt",
        "docs",
        "socket",
      ]);
      expect(fileWrapper().getAttribute("aria-label")).toBe("Search results");
      expect(status()).toBe("3 matches");
      expect(pathBar().join("")).toContain("ann");
      expect(selectedIndex()).toBe("1");

      // Forward goes to the folder again, Back to the results again.
      await altKey("ArrowRight");
      await answer(bridge.sent("open_dir").at(-1), docsListing);
      expect(listed()).toEqual(["..", "old"]);
      await altKey("ArrowLeft");
      expect(bridge.sent("search_files").length).toBe(searches);
      expect(status()).toBe("3 matches");

      // Back once more: the folder the search ran in; Forward: the results.
      await altKey("ArrowLeft");
      expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/Users/ann");
      await answer(bridge.sent("open_dir").at(-1), home);
      expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
      await altKey("ArrowRight");
      expect(bridge.sent("search_files").length).toBe(searches);
      expect(status()).toBe("3 matches");
    });

    it("searches again when going back to results left before the search ended", async () => {
      const search = await startSearch("o");
      await search.send([docs]);
      await click(entryButton("docs"));
      expect(stops()).toEqual([search.searchId]);
      await answer(bridge.sent("open_dir").at(-1), docsListing);
      await altKey("ArrowLeft");
      // The page listens for search events already: the search goes out at once.
      expect(bridge.subscriptions("incoming-data")).toHaveLength(1);
      await settle();
      const again = bridge.sent("search_files").at(-1);
      expect(again).toMatchObject({ q: "o", path: "/Users/ann" });
      expect(again.searchId).not.toBe(search.searchId);
      expect(status()).toBe("Searching below /Users/ann\u2026 0 matches");
    });

    it("leaves results with Escape for their folder, one step back in the history", async () => {
      const search = await startSearch("o");
      await search.send(matches, true);
      await press("Escape", fileWrapper());
      await answer(bridge.sent("open_dir").at(-1), home);
      expect(listed()).toEqual(["..", "docs", "notes.txt", "socket"]);
      await altKey("ArrowRight");
      expect(status()).toBe("3 matches");
    });
  });
});

describe("keyboard and history", () => {
  const docs = { current_path: "/Users/ann/docs", file_data: [entry("old", "dir")] };
  const old = { current_path: "/Users/ann/docs/old", file_data: [] };
  const press = async (key, modifiers = {}, target = document.activeElement || document.body) => {
    const event = new KeyboardEvent("keydown", {
      key,
      bubbles: true,
      cancelable: true,
      ...modifiers,
    });
    await act(() => target.dispatchEvent(event));
    await settle();
    return event;
  };
  const focused = () => document.activeElement?.getAttribute("aria-label");
  const lastOpenDir = () => bridge.sent("open_dir").at(-1);

  beforeEach(showHome);

  it("puts the focus on the first row of a folder and moves it with the arrows, Home and End", async () => {
    expect(focused()).toBe("folder docs");
    await press("ArrowDown");
    expect(focused()).toBe("file notes.txt");
    expect(entryButton("notes.txt").getAttribute("aria-selected")).toBe("true");
    await press("End");
    expect(focused()).toBe("unknown socket");
    await press("ArrowDown");
    expect(focused()).toBe("unknown socket");
    await press("Home");
    expect(focused()).toBe("folder docs");
    await press("ArrowUp");
    expect(focused()).toBe("folder docs");
    await press("PageDown");
    expect(focused()).toBe("unknown socket");
  });

  it("opens the focused row with Enter exactly as a click does", async () => {
    await press("ArrowDown");
    const event = await press("Enter");
    expect(event.defaultPrevented).toBe(true);
    expect(bridge.sent("open_file")).toHaveLength(1);
    expect(bridge.sent("open_file")[0].path).toBe("/Users/ann/notes.txt");
  });

  it("moves to the next row whose name starts with the typed letters", async () => {
    await press("n");
    expect(focused()).toBe("file notes.txt");
    await press("s");
    expect(focused()).toBe("file notes.txt"); // "ns" begins no name
    await new Promise((resolve) => setTimeout(resolve, 1100));
    await press("S");
    expect(focused()).toBe("unknown socket");
  });

  it("opens the parent with Backspace and Alt+Up, and goes back and forward with Alt+arrows", async () => {
    await click(entryButton("docs"));
    await answer(lastOpenDir(), docs);
    await click(entryButton("old"));
    await answer(lastOpenDir(), old);
    expect(pathBar()).toEqual(["/", "Users-", "ann-", "docs-", "old"]);

    await press("Backspace");
    expect(lastOpenDir().fullPath).toBe("/Users/ann/docs");
    await answer(lastOpenDir(), docs);
    await press("ArrowUp", { altKey: true });
    expect(lastOpenDir().fullPath).toBe("/Users/ann");
    await answer(lastOpenDir(), home);

    await press("ArrowLeft", { altKey: true });
    expect(lastOpenDir().fullPath).toBe("/Users/ann/docs");
    await answer(lastOpenDir(), docs);
    await press("ArrowLeft", { altKey: true });
    expect(lastOpenDir().fullPath).toBe("/Users/ann/docs/old");
    await answer(lastOpenDir(), old);
    await press("ArrowRight", { altKey: true });
    expect(lastOpenDir().fullPath).toBe("/Users/ann/docs");
    await answer(lastOpenDir(), docs);
    expect(pathBar()).toEqual(["/", "Users-", "ann-", "docs"]);
    expect(focused()).toBe("folder old");
  });

  it("goes back and forward with the mouse's side buttons", async () => {
    await click(entryButton("docs"));
    await answer(lastOpenDir(), docs);
    const side = (button) =>
      act(() => {
        for (const type of ["mousedown", "mouseup"]) {
          document.body.dispatchEvent(
            new MouseEvent(type, { button, bubbles: true, cancelable: true }),
          );
        }
      });
    await side(3);
    expect(lastOpenDir().fullPath).toBe("/Users/ann");
    await answer(lastOpenDir(), home);
    await side(4);
    expect(lastOpenDir().fullPath).toBe("/Users/ann/docs");
  });

  it("keeps the history where it was when going back fails", async () => {
    await click(entryButton("docs"));
    await answer(lastOpenDir(), docs);
    await press("ArrowLeft", { altKey: true });
    await answer(
      lastOpenDir(),
      "Error reading directory Permission denied (os error 13)",
      "reject",
    );
    expect(status()).toBe("Cannot open folder /Users/ann: Permission denied (os error 13)");
    await press("ArrowRight", { altKey: true });
    expect(lastOpenDir().fullPath).toBe("/Users/ann"); // still one step back to go, none ahead
  });

  it("goes on from a step not answered yet when keys come quickly", async () => {
    await click(entryButton("docs"));
    await answer(lastOpenDir(), docs);
    await click(entryButton("old"));
    await answer(lastOpenDir(), old);
    await press("Backspace");
    await press("Backspace");
    expect(
      bridge
        .sent("open_dir")
        .slice(-2)
        .map((call) => call.fullPath),
    ).toEqual(["/Users/ann/docs", "/Users/ann"]);
    await answer(lastOpenDir(), home);
    await press("ArrowLeft", { altKey: true });
    await press("ArrowLeft", { altKey: true });
    expect(
      bridge
        .sent("open_dir")
        .slice(-2)
        .map((call) => call.fullPath),
    ).toEqual(["/Users/ann/docs/old", "/Users/ann/docs"]);
    await answer(lastOpenDir(), docs);
    await press("ArrowRight", { altKey: true });
    expect(lastOpenDir().fullPath).toBe("/Users/ann/docs/old");
  });

  it("shows only the answer to the latest navigation", async () => {
    await click(entryButton("docs"));
    const first = lastOpenDir();
    await press("Backspace");
    const second = lastOpenDir();
    await answer(second, { current_path: "/Users", file_data: [entry("ann", "dir")] });
    await answer(first, docs);
    expect(pathBar()).toEqual(["/", "Users"]);
  });

  it("re-reads the folder with F5 and Ctrl+R, keeping the focused entry and the history", async () => {
    await press("ArrowDown");
    const before = bridge.sent("open_dir").length;
    const event = await press("F5");
    expect(event.defaultPrevented).toBe(true);
    const reread = lastOpenDir();
    expect(bridge.sent("open_dir")).toHaveLength(before + 1);
    expect(reread.fullPath).toBe("/Users/ann");
    await answer(reread, {
      current_path: "/Users/ann",
      file_data: [entry("a-new-one", "file"), ...home.file_data],
    });
    expect(listed()).toEqual(["..", "a-new-one", "docs", "notes.txt", "socket"]);
    expect(focused()).toBe("file notes.txt");
    expect(bridge.sent("watch_dir")).toHaveLength(1);
    await press("r", { ctrlKey: true });
    expect(bridge.sent("open_dir")).toHaveLength(before + 2);
  });

  it("focuses the search field with Ctrl+L, Ctrl+F and '/', where keys stay text", async () => {
    for (const [key, modifiers] of [
      ["l", { ctrlKey: true }],
      ["f", { ctrlKey: true }],
      ["/", {}],
    ]) {
      entryButton("docs").focus();
      const event = await press(key, modifiers);
      expect(event.defaultPrevented).toBe(true);
      expect(document.activeElement).toBe(container.querySelector("input"));
    }
    // Folders on screen are counted in the background meanwhile; nothing else is sent.
    const commands = () => bridge.messages.filter((message) => message.cmd !== "count_entries");
    const sent = commands().length;
    for (const key of ["n", "Backspace", "Home", "End", "ArrowDown", "/"]) {
      const event = await press(key);
      expect(event.defaultPrevented).toBe(false);
    }
    expect(commands()).toHaveLength(sent);
    expect(document.activeElement).toBe(container.querySelector("input"));
    await press("Escape");
    expect(focused()).toBe("folder docs");
  });
});

describe("live folder", () => {
  beforeEach(showHome);

  it("re-reads the shown folder when it changes on disk, keeping the focus", async () => {
    const [subscription] = bridge.subscriptions("folder-changed");
    await answer(subscription, 3);
    await act(() => entryButton("notes.txt").focus());
    await act(() => bridge.emit("folder-changed", { path: "/Users/elsewhere" }));
    expect(bridge.sent("open_dir")).toHaveLength(0);

    await act(() => bridge.emit("folder-changed", { path: "/Users/ann" }));
    const [reread] = bridge.sent("open_dir");
    expect(reread.fullPath).toBe("/Users/ann");
    await answer(reread, {
      current_path: "/Users/ann",
      file_data: [entry("docs", "dir"), entry("notes.txt", "file")],
    });
    expect(listed()).toEqual(["..", "docs", "notes.txt"]);
    expect(document.activeElement?.getAttribute("aria-label")).toBe("file notes.txt");
    expect(bridge.sent("watch_dir")).toHaveLength(1);
  });

  it("leaves search results alone when the folder changes", async () => {
    const [changes] = bridge.subscriptions("folder-changed");
    await answer(changes, 3);
    const field = container.querySelector("input");
    field.value = "o";
    await act(() => field.dispatchEvent(new Event("input", { bubbles: true })));
    await act(() =>
      container.querySelector("form").dispatchEvent(new Event("submit", { cancelable: true })),
    );
    await settle();
    const [matches] = bridge.subscriptions("incoming-data");
    await answer(matches, 4);
    const { searchId } = bridge.sent("search_files")[0];
    await act(() =>
      bridge.emit("incoming-data", { data: [entry("docs", "dir")], done: false, searchId }),
    );
    await act(() => bridge.emit("folder-changed", { path: "/Users/ann" }));
    expect(bridge.sent("open_dir")).toHaveLength(0);
    expect(listed()).toEqual(["..", "docs"]);
    expect(fileWrapper().getAttribute("aria-label")).toBe("Search results");
  });
});

describe("columns", () => {
  // A first run: nothing stored.
  beforeEach(async () => {
    window.localStorage.clear();
    act(() => render(null, container));
    await act(() => render(<ExplorerView />, container));
  });
  const header = (column) => container.querySelector(`.column-header > .column-${column}`);
  const detailed = (name, file_type, size, modified, description) => ({
    ...entry(name, file_type),
    size,
    modified,
    type: description === null ? null : { mime: "x/y", description, kind: "text" },
  });
  const cells = (name) =>
    [...entryButton(name).querySelectorAll(".entry-details > span")].map(
      (cell) => cell.textContent,
    );
  const detailedHome = {
    current_path: "/Users/ann",
    file_data: [
      detailed("Zebra.txt", "file", 1234, Date.UTC(2024, 11, 3, 14, 5), "Plain text document"),
      detailed("file10", "file", 0, Date.UTC(2025, 0, 1), null),
      detailed("src", "dir", 4096, Date.UTC(2023, 5, 6), "Folder"),
      detailed("apple.txt", "file", null, null, "Plain text document"),
      detailed("file2", "file", 45_300_000, Date.UTC(2022, 0, 1), "PNG image"),
    ],
  };

  it("sorts a first run by name, by a header clicked, reversed on a second click, remembered", async () => {
    await answer(bridge.sent("open_root").at(-1), detailedHome);
    expect(listed()).toEqual(["..", "src", "apple.txt", "file2", "file10", "Zebra.txt"]);
    expect(header("name").getAttribute("aria-pressed")).toBe("true");
    expect(header("name").querySelector("svg")).not.toBeNull();
    await click(header("modified"));
    expect(listed()).toEqual(["..", "src", "file10", "Zebra.txt", "file2", "apple.txt"]);
    expect(header("name").querySelector("svg")).toBeNull();
    expect(header("modified").getAttribute("aria-pressed")).toBe("true");
    await click(header("modified"));
    expect(listed()).toEqual(["..", "src", "file2", "Zebra.txt", "file10", "apple.txt"]);
    expect(window.localStorage.getItem("tarnwick.order")).toBe("modified");

    // A new page starts in the order chosen; directory order has no arrow.
    act(() => render(null, container));
    await act(() => render(<ExplorerView />, container));
    await answer(bridge.sent("open_root").at(-1), detailedHome);
    expect(listed()).toEqual(["..", "src", "file2", "Zebra.txt", "file10", "apple.txt"]);
    const order = container.querySelector(".order-toggle");
    expect(order.getAttribute("aria-pressed")).toBe("false");
    await click(order);
    expect(order.getAttribute("aria-pressed")).toBe("true");
    expect(listed()).toEqual(["..", "Zebra.txt", "file10", "src", "apple.txt", "file2"]);
    expect(container.querySelector(".column-header svg")).toBeNull();
    expect(window.localStorage.getItem("tarnwick.order")).toBe("directory");
  });

  it("dims the arrow while a search's matches are in the order found", async () => {
    await answer(bridge.sent("open_root").at(-1), detailedHome);
    const input = container.querySelector("form > input");
    input.value = "e";
    await act(() => input.dispatchEvent(new Event("input", { bubbles: true })));
    await act(() =>
      container
        .querySelector("form")
        .dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
    );
    await settle();
    await answer(bridge.subscriptions("incoming-data")[0], 12);
    const { searchId } = bridge.sent("search_files")[0];
    const found = detailedHome.file_data.slice(0, 2);
    await act(() => bridge.emit("incoming-data", { data: found, done: false, searchId }));
    const arrow = () => header("name").querySelector("svg");
    expect(listed()).toEqual(["..", "Zebra.txt", "file10"]);
    expect(arrow().getAttribute("class")).toBe("sort-arrow pending");
    expect(header("name").getAttribute("aria-description")).toBe(
      "ascending, once the matches are sorted",
    );

    await act(() => bridge.emit("incoming-data", { data: found, done: true, searchId }));
    expect(listed()).toEqual(["..", "file10", "Zebra.txt"]);
    expect(arrow().getAttribute("class")).toBe("sort-arrow");
    expect(header("name").getAttribute("aria-description")).toBe("ascending");
  });

  it("shows each row's size, date and type, with a dash for what could not be read", async () => {
    await answer(bridge.sent("open_root").at(-1), detailedHome);
    const day = (ms) => modifiedText(ms, Date.now());
    expect(cells("Zebra.txt")).toEqual([
      "1.2 kB",
      day(Date.UTC(2024, 11, 3, 14, 5)),
      "Plain text document",
    ]);
    expect(cells("file2")).toEqual(["45.3 MB", day(Date.UTC(2022, 0, 1)), "PNG image"]);
    expect(cells("file10")).toEqual(["0 bytes", day(Date.UTC(2025, 0, 1)), "—"]);
    expect(cells("apple.txt")).toEqual(["—", "—", "Plain text document"]);
    // A folder shows what it holds once counted, never its own size.
    expect(cells("src")[0]).toBe("");
  });

  it("counts the folders on screen in the background and shows what they hold", async () => {
    const data = [entry("a", "dir"), entry("b", "dir"), entry("c", "dir"), entry("f", "file")];
    await answer(bridge.sent("open_root").at(-1), { current_path: "/Users/ann", file_data: data });
    await act(() => new Promise((resolve) => setTimeout(resolve, 150)));
    const [count] = bridge.sent("count_entries");
    expect(count.paths).toEqual(["/Users/ann/a", "/Users/ann/b", "/Users/ann/c"]);
    await answer(count, [{ entries: 12, dot_files: 2 }, { entries: 1, dot_files: 0 }, null]);
    const size = (name) => entryButton(name).querySelector(".cell-size").textContent;
    expect([size("a"), size("b"), size("c")]).toEqual(["10 items", "1 item", "—"]);
    await click(toggle());
    expect(size("a")).toBe("12 items");
    expect(bridge.sent("count_entries")).toHaveLength(1);
  });

  it("draws control characters in names visibly and keeps every space", async () => {
    const names = ["twin a.txt", "twin  a.txt", " lead", "line\nbreak"];
    await answer(bridge.sent("open_root").at(-1), {
      current_path: "/Users/ann",
      file_data: names.map((name) => entry(name, "file")),
    });
    expect(listed().slice(1)).toEqual([" lead", "line\\nbreak", "twin  a.txt", "twin a.txt"]);
    const control = entryButton("line\\nbreak").querySelector(".control-char");
    expect(control.textContent).toBe("\\n");
  });

  it("keeps search matches in the order found until the search ends, then sorts them", async () => {
    await showHome();
    await act(() =>
      container.querySelector("form").dispatchEvent(new Event("submit", { cancelable: true })),
    );
    await settle();
    const [matches] = bridge.subscriptions("incoming-data");
    await answer(matches, 4);
    const found = [entry("zz", "file"), entry("aa", "dir"), entry("mm", "file")];
    const { searchId } = bridge.sent("search_files")[0];
    await act(() => bridge.emit("incoming-data", { data: found, done: false, searchId }));
    expect(listed()).toEqual(["..", "zz", "aa", "mm"]);
    await act(() => bridge.emit("incoming-data", { data: found, done: true, searchId }));
    expect(listed()).toEqual(["..", "aa", "mm", "zz"]);
  });
});

describe("toolbar", () => {
  beforeEach(showHome);
  const button = (name) => container.querySelector(`.nav-${name}`);
  const enabled = () => ["back", "forward", "up", "home"].filter((name) => !button(name).disabled);

  it("names each button's key and goes back, forward, up and home", async () => {
    expect(["back", "forward", "up", "home"].map((name) => button(name).title)).toEqual([
      "Back (Alt+Left)",
      "Forward (Alt+Right)",
      "Up (Alt+Up)",
      "Home (Alt+Home)",
    ]);
    expect(enabled()).toEqual(["up", "home"]);
    await click(entryButton("docs"));
    await answer(bridge.sent("open_dir").at(-1), {
      current_path: "/Users/ann/docs",
      file_data: [],
    });
    expect(enabled()).toEqual(["back", "up", "home"]);
    await click(button("back"));
    await answer(bridge.sent("open_dir").at(-1), home);
    expect(pathBar()).toEqual(["/", "Users-", "ann"]);
    expect(enabled()).toEqual(["forward", "up", "home"]);
    await click(button("forward"));
    expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/Users/ann/docs");
    await answer(bridge.sent("open_dir").at(-1), {
      current_path: "/Users/ann/docs",
      file_data: [],
    });
    await click(button("up"));
    expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/Users/ann");
    await answer(bridge.sent("open_dir").at(-1), home);
    await click(button("up"));
    expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/Users");
    await answer(bridge.sent("open_dir").at(-1), { current_path: "/", file_data: [] });
    expect(enabled()).toEqual(["back", "home"]);
    await click(button("home"));
    expect(bridge.sent("open_root")).toHaveLength(2);
  });
});

describe("paths that are not text", () => {
  const press = async (key, target = document.activeElement || document.body) => {
    await act(() =>
      target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true })),
    );
    await settle();
  };
  // A listing shows a name that is not UTF-8 as "ERROR"; a search shows U+FFFD in its place,
  // which here is also the real name of another file: each goes back by its real bytes.
  const bad = {
    name: "ERROR",
    full_path: "ERROR",
    file_type: "file",
    is_dot_file: false,
    full_path_bytes: "L1VzZXJzL2Fubi9iYWT/",
  };
  const badFolder = { ...bad, file_type: "dir", full_path_bytes: "L1VzZXJzL2Fubi9kaXL/" };
  const repaired = {
    name: "clash\ufffd.txt",
    full_path: "/Users/ann/clash\ufffd.txt",
    file_type: "file",
    is_dot_file: false,
    full_path_bytes: "L1VzZXJzL2Fubi9jbGFzaP8udHh0",
  };
  const alike = { ...repaired, full_path_bytes: undefined };

  it("open files and folders, watch, read again and search by the real bytes", async () => {
    await answer(bridge.sent("open_root")[0], {
      current_path: "/Users/ann",
      file_data: [bad, badFolder],
    });
    // Told apart by their kinds, whatever order the list is in.
    const row = (label) => fileWrapper().querySelector(`button[aria-label="${label}"]`);
    await click(row("file ERROR"));
    expect(bridge.sent("open_file").at(-1)).toMatchObject({
      path: "ERROR",
      pathBytes: "L1VzZXJzL2Fubi9iYWT/",
    });
    await click(row("folder ERROR"));
    const [open] = bridge.sent("open_dir");
    expect(open).toMatchObject({ fullPath: "ERROR", fullPathBytes: "L1VzZXJzL2Fubi9kaXL/" });
    await answer(open, {
      current_path: "/Users/ann/dir\ufffd",
      file_data: [],
      current_path_bytes: "L1VzZXJzL2Fubi9kaXL/",
    });
    expect(bridge.sent("watch_dir").at(-1)).toMatchObject({
      path: "/Users/ann/dir\ufffd",
      pathBytes: "L1VzZXJzL2Fubi9kaXL/",
    });
    await press("F5", fileWrapper());
    expect(bridge.sent("open_dir").at(-1)).toMatchObject({
      fullPath: "/Users/ann/dir\ufffd",
      fullPathBytes: "L1VzZXJzL2Fubi9kaXL/",
    });
    await answer(bridge.sent("open_dir").at(-1), {
      current_path: "/Users/ann/dir\ufffd",
      file_data: [],
      current_path_bytes: "L1VzZXJzL2Fubi9kaXL/",
    });

    // The path bar and Backspace lead to pieces of the real path.
    await click(pathItems()[3]);
    expect(bridge.sent("open_dir").at(-1)).toMatchObject({
      fullPath: "/Users/ann/dir\ufffd/",
      fullPathBytes: btoa("/Users/ann/dir\xff/"),
    });
    await press("Backspace", fileWrapper());
    expect(bridge.sent("open_dir").at(-1)).toMatchObject({
      fullPath: "/Users/ann",
      fullPathBytes: btoa("/Users/ann"),
    });
    await answer(bridge.sent("open_dir").at(-1), {
      current_path: "/Users/ann/dir\ufffd",
      file_data: [],
      current_path_bytes: "L1VzZXJzL2Fubi9kaXL/",
    });

    container.querySelector("input").value = "clash";
    await act(() =>
      container.querySelector("form").dispatchEvent(new Event("submit", { cancelable: true })),
    );
    await settle();
    const [matches] = bridge.subscriptions("incoming-data");
    await answer(matches, 4);
    const search = bridge.sent("search_files")[0];
    expect(search).toMatchObject({
      path: "/Users/ann/dir\ufffd",
      pathBytes: "L1VzZXJzL2Fubi9kaXL/",
    });

    // Two matches that show alike are two rows, each opening its own file.
    const { searchId } = search;
    await act(() =>
      bridge.emit("incoming-data", { data: [repaired, alike], done: true, searchId }),
    );
    const rows = [...fileWrapper().children].filter((row) => rowName(row) === repaired.name);
    expect(rows).toHaveLength(2);
    await click(rows[0]);
    await click(rows[1]);
    const [first, second] = bridge.sent("open_file").slice(-2);
    expect(first).toMatchObject({ path: repaired.full_path, pathBytes: repaired.full_path_bytes });
    expect(second).toMatchObject({ path: repaired.full_path });
    expect(second).not.toHaveProperty("pathBytes");
  });
});
