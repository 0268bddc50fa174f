// Tests of the places sidebar inside the whole view, against a fake bridge: its items, the
// marked place, its keys, F9, Ctrl+D, the bookmark menu and the Trash's count.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../testing/fakeBridge.js";
import { ExplorerView } from "./ExplorerView.jsx";

const PLACES = {
  home: { name: "Home", path: "/home/ann" },
  folders: [{ kind: "documents", name: "Documents", path: "/home/ann/Documents" }],
  root: { name: "File System", path: "/" },
  bookmarks: [{ name: "Work", path: "/srv/work", exists: true }],
  volumes: [
    {
      id: "mount:/media/stick",
      name: "stick",
      mount_path: "/media/stick",
      can_mount: false,
      can_unmount: true,
      can_eject: false,
    },
  ],
};

let bridge;
let container;

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
async function answer(message, value, outcome = "resolve") {
  bridge[outcome](message, value);
  await settle();
}
const items = () =>
  [...container.querySelectorAll(".sidebar [data-place]")].map((item) => [
    item.dataset.place,
    item.querySelector(".sidebar-name").textContent,
  ]);
const item = (name) =>
  [...container.querySelectorAll(".sidebar [data-place]")].find(
    (each) => each.querySelector(".sidebar-name").textContent === name,
  );
const marked = () =>
  [...container.querySelectorAll(".sidebar [aria-current]")].map((each) => each.textContent);
const status = () => container.querySelector(".status-line").textContent;
const key = async (target, init) => {
  await act(() => {
    target.dispatchEvent(
      new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init }),
    );
  });
  await settle();
};

// Starts the view: the places listener in place, then the places and the Trash's count.
async function start(count = { items: 3 }) {
  await answer(bridge.sent("open_root").at(-1), { current_path: "/home/ann", file_data: [] });
  await answer(bridge.subscriptions("places-changed").at(-1), 7);
  await answer(bridge.sent("list_places").at(-1), PLACES);
  const counted = bridge.sent("count_trash").at(-1);
  if (count === null) await answer(counted, "unknown command count_trash", "reject");
  else await answer(counted, count);
}

beforeEach(async () => {
  bridge = installFakeBridge();
  vi.spyOn(console, "log").mockImplementation(() => {});
  window.localStorage.clear();
  container = document.createElement("div");
  document.body.append(container);
  await act(() => render(<ExplorerView />, container));
});

afterEach(() => {
  act(() => render(null, container));
  container.remove();
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("the sidebar", () => {
  it("asks for the places once it listens for their changes", async () => {
    expect(bridge.sent("list_places")).toHaveLength(0);
    await start();
    expect(items()).toEqual([
      ["home", "Home"],
      ["documents", "Documents"],
      ["root", "File System"],
      ["trash", "Trash"],
      ["bookmark", "Work"],
      ["volume", "stick"],
    ]);
    expect(marked()).toEqual(["Home"]);
    expect(item("Trash").querySelector(".sidebar-count").textContent).toBe("3");
    expect(item("Trash").disabled).toBe(false);
    await act(() => bridge.emit("places-changed", null));
    await settle();
    expect(bridge.sent("list_places")).toHaveLength(2);
    expect(bridge.sent("count_trash")).toHaveLength(2);
  });

  it("shows the Trash without a count where counting is unknown", async () => {
    await start(null);
    expect(item("Trash").textContent).toBe("Trash");
  });

  it("opens a place with a click and marks the longest place holding the folder", async () => {
    await start();
    await act(() => item("Work").click());
    expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/srv/work");
    await answer(bridge.sent("open_dir").at(-1), {
      current_path: "/srv/work/2024",
      file_data: [],
    });
    expect(marked()).toEqual(["Work"]);
    await act(() => item("Home").click());
    expect(bridge.sent("open_root")).toHaveLength(2);
  });

  it("walks its items with the arrows, Home and End", async () => {
    await start();
    const focusedName = () => document.activeElement.querySelector(".sidebar-name")?.textContent;
    expect(item("Home").tabIndex).toBe(0);
    expect(item("Documents").tabIndex).toBe(-1);
    item("Home").focus();
    await key(document.activeElement, { key: "ArrowDown" });
    expect(focusedName()).toBe("Documents");
    await key(document.activeElement, { key: "End" });
    expect(focusedName()).toBe("stick");
    await key(document.activeElement, { key: "ArrowUp" });
    expect(focusedName()).toBe("Work");
    await key(document.activeElement, { key: "ArrowUp" });
    expect(focusedName()).toBe("Trash");
    await key(document.activeElement, { key: "Home" });
    expect(focusedName()).toBe("Home");
    // The list's keys do not act while the sidebar has the focus.
    expect(bridge.sent("open_dir")).toHaveLength(0);
  });

  it("hides and shows with F9 and remembers the choice", async () => {
    await start();
    await key(document.body, { key: "F9" });
    expect(items()).toEqual([]);
    expect(window.localStorage.getItem("tarnwick.sidebar")).toBe("hidden");
    expect(container.querySelector("main").className).toBe("");
    await key(document.body, { key: "F9" });
    expect(items()).toHaveLength(6);
    expect(window.localStorage.getItem("tarnwick.sidebar")).toBe("shown");
  });

  it("opens the Trash and marks it while it is shown; Ctrl+D leaves the Trash alone", async () => {
    await start();
    await act(() => item("Trash").click());
    const listed = bridge.sent("list_trash").at(-1);
    expect(listed).toBeDefined();
    await answer(listed, { items: [] });
    expect(marked()).toEqual(["Trash3"]);
    await key(document.body, { key: "d", ctrlKey: true });
    expect(bridge.sent("add_bookmark")).toHaveLength(0);
  });

  it("bookmarks the shown folder with Ctrl+D and says so", async () => {
    await start();
    await key(document.body, { key: "d", ctrlKey: true });
    const added = bridge.sent("add_bookmark").at(-1);
    expect(added.path).toBe("/home/ann");
    await answer(added, true);
    expect(status()).toBe("Bookmarked /home/ann");
    expect(bridge.sent("list_places")).toHaveLength(2);
  });

  it("renames and removes a bookmark through its menu", async () => {
    await start();
    await act(() => {
      item("Work").dispatchEvent(
        new MouseEvent("contextmenu", {
          bubbles: true,
          cancelable: true,
          clientX: 20,
          clientY: 90,
        }),
      );
    });
    const menu = () => [...container.querySelectorAll(".place-menu button")];
    expect(menu().map((button) => button.textContent)).toEqual(["Open", "Rename", "Remove"]);
    await act(() => menu()[1].click());
    const field = container.querySelector(".sidebar input.name-field");
    expect(document.activeElement).toBe(field);
    field.value = "Papers";
    await key(field, { key: "Enter" });
    expect(bridge.sent("rename_bookmark").at(-1)).toMatchObject({
      path: "/srv/work",
      name: "Papers",
    });
    await act(() => {
      item("Work").dispatchEvent(
        new MouseEvent("contextmenu", { bubbles: true, cancelable: true }),
      );
    });
    await act(() => menu()[2].click());
    expect(bridge.sent("remove_bookmark").at(-1).path).toBe("/srv/work");
    await answer(bridge.sent("remove_bookmark").at(-1), "/srv/work is not bookmarked", "reject");
    expect(status()).toBe("/srv/work is not bookmarked");
  });

  it("unmounts a device from its menu and shows a failure with the system's text", async () => {
    await start();
    await act(() => {
      item("stick").dispatchEvent(
        new MouseEvent("contextmenu", { bubbles: true, cancelable: true }),
      );
    });
    const buttons = [...container.querySelectorAll(".place-menu button")];
    expect(buttons.map((button) => button.textContent)).toEqual(["Open", "Unmount"]);
    await act(() => buttons[1].click());
    const sent = bridge.sent("unmount_volume").at(-1);
    expect(sent.id).toBe("mount:/media/stick");
    await answer(sent, "target is busy", "reject");
    expect(status()).toBe("Cannot unmount stick: target is busy");
  });
});

describe("a volume not mounted", () => {
  it("is mounted with a click, then opened where it was mounted", async () => {
    await answer(bridge.sent("open_root").at(-1), { current_path: "/home/ann", file_data: [] });
    await answer(bridge.subscriptions("places-changed").at(-1), 7);
    const disk = {
      id: "volume:1",
      name: "Disk",
      mount_path: null,
      can_mount: true,
      can_unmount: false,
      can_eject: true,
    };
    await answer(bridge.sent("list_places").at(-1), { ...PLACES, volumes: [disk] });
    await act(() => item("Disk").click());
    await answer(bridge.sent("mount_volume").at(-1), null);
    await answer(bridge.sent("list_places").at(-1), {
      ...PLACES,
      volumes: [{ ...disk, mount_path: "/media/ann/Disk", can_mount: false, can_unmount: true }],
    });
    expect(bridge.sent("open_dir").at(-1).fullPath).toBe("/media/ann/Disk");
  });
});
