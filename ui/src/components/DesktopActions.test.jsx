// Tests of "Open With", "Open in Terminal" and "Properties" as the row menus
// and Alt+Enter reach them: what the backend is asked and what the page shows.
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
  file_data: [entry("docs", "dir"), entry("notes.txt", "file")],
};
const FOLDER_PROPERTIES = {
  path: "/home/ann/docs",
  name: "docs",
  folder: "/home/ann",
  kind: "folder",
  mime: "inode/directory",
  description: "Folder",
  size: 4096,
  modified_ms: 0,
  accessed_ms: 0,
  uid: 1000,
  gid: 1000,
  owner: "ann",
  group: "ann",
  mode: 0o755,
  editable: true,
  link_target: null,
  target_exists: false,
};

const FILE_PROPERTIES = {
  ...FOLDER_PROPERTIES,
  path: "/home/ann/notes.txt",
  name: "notes.txt",
  kind: "file",
  mime: "text/plain",
  description: "Plain text document",
};

let bridge;
let container;

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const row = (name) =>
  [...container.querySelectorAll(".file-wrapper > button")].find(
    (button) => button.querySelector(".entry-name")?.textContent === name,
  );
const menu = () => container.querySelector(".row-menu");
const item = (label) => [...menu().querySelectorAll("button")].find((b) => b.textContent === label);
const status = () => container.querySelector(".status-line")?.textContent ?? "";
const field = (name) => container.querySelector(`[data-field="${name}"]`)?.textContent;

async function rightClick(element) {
  const event = new MouseEvent("contextmenu", {
    bubbles: true,
    cancelable: true,
    clientX: 40,
    clientY: 50,
  });
  await act(() => element.dispatchEvent(event));
}
async function click(element) {
  await act(() => element.click());
  await settle();
}

beforeEach(async () => {
  bridge = installFakeBridge();
  vi.spyOn(console, "log").mockImplementation(() => {});
  container = document.createElement("div");
  document.body.append(container);
  await act(() => render(<ExplorerView />, container));
  bridge.resolve(bridge.sent("open_root")[0], home);
  bridge.resolve(bridge.subscriptions("measure-progress")[0], 7);
  await settle();
});

afterEach(() => {
  act(() => render(null, container));
  container.remove();
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("Open With", () => {
  it("lists the file's applications, the default first and marked, and opens with the one chosen", async () => {
    await rightClick(row("notes.txt"));
    await click(item("Open With ▸"));
    const [asked] = bridge.sent("list_applications");
    expect(asked.path).toBe("/home/ann/notes.txt");
    bridge.resolve(asked, [
      { id: "viewer.desktop", name: "Viewer", default: true },
      { id: "editor.desktop", name: "Editor", default: false },
    ]);
    await settle();
    const offered = [...menu().querySelectorAll(".row-submenu button")].map((b) => b.textContent);
    expect(offered).toEqual(["Viewer (default)", "Editor", "Other Application…"]);
    await click(item("Editor"));
    expect(menu()).toBeNull();
    const [opened] = bridge.sent("open_with");
    expect([opened.path, opened.application]).toEqual(["/home/ann/notes.txt", "editor.desktop"]);
    bridge.reject(opened, "Failed to execute child process “editor” (No such file or directory)");
    await settle();
    expect(status()).toContain(
      "Cannot open /home/ann/notes.txt with another application: Failed to execute child process “editor” (No such file or directory)",
    );
  });

  it("offers the desktop's chooser as Other Application…", async () => {
    await rightClick(row("notes.txt"));
    await click(item("Open With ▸"));
    bridge.resolve(bridge.sent("list_applications")[0], []);
    await settle();
    await click(item("Other Application…"));
    expect(bridge.sent("choose_application").map((m) => m.path)).toEqual(["/home/ann/notes.txt"]);
  });

  it("is not offered for a folder", async () => {
    await rightClick(row("docs"));
    expect(item("Open With ▸")).toBeUndefined();
  });
});

describe("Open in Terminal", () => {
  it("opens a folder row's terminal, or the shown folder's from the list's menu", async () => {
    await rightClick(row("docs"));
    await click(item("Open in Terminal"));
    await rightClick(container.querySelector("main"));
    await click(item("Open in Terminal"));
    expect(bridge.sent("open_terminal").map((m) => m.path)).toEqual([
      "/home/ann/docs",
      "/home/ann",
    ]);
  });

  it("says plainly when no terminal is installed", async () => {
    await rightClick(row("docs"));
    await click(item("Open in Terminal"));
    bridge.reject(
      bridge.sent("open_terminal")[0],
      "No terminal program is installed: x-terminal-emulator was not found",
    );
    await settle();
    expect(status()).toContain(
      "Cannot open a terminal in /home/ann/docs: No terminal program is installed: x-terminal-emulator was not found",
    );
  });
});

describe("Properties", () => {
  it("opens from the row menu and counts a folder as it grows, until stopped", async () => {
    await rightClick(row("docs"));
    await click(item("Properties"));
    bridge.resolve(bridge.sent("read_properties")[0], FOLDER_PROPERTIES);
    await settle();
    expect(field("name")).toBe("docs");
    const [measure] = bridge.sent("measure_folder");
    expect(measure.path).toBe("/home/ann/docs");
    await act(() =>
      bridge.emit("measure-progress", {
        jobId: measure.jobId,
        items: 2000,
        files: 2000,
        folders: 0,
        bytes: 4000,
        unreadable: 0,
      }),
    );
    await settle();
    expect(field("size")).toBe("4,000 bytes (4.0 kB) in 2,000 items, counting…");
    await click([...container.querySelectorAll("button")].find((b) => b.textContent === "Stop"));
    expect(bridge.sent("cancel_job").map((m) => m.jobId)).toEqual([measure.jobId]);
    bridge.resolve(measure, {
      jobId: measure.jobId,
      items: 2100,
      files: 2100,
      folders: 0,
      bytes: 4200,
      unreadable: 0,
      cancelled: true,
    });
    await settle();
    expect(field("size")).toBe("4,200 bytes (4.2 kB) in 2,100 items, stopped");
  });

  it("opens with Alt+Enter on the focused row and changes a permission, then shows the disk's", async () => {
    row("notes.txt").focus();
    await act(() => {
      document.activeElement.dispatchEvent(
        new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true, cancelable: true }),
      );
    });
    await act(() => {
      document.activeElement.dispatchEvent(
        new KeyboardEvent("keydown", {
          key: "Enter",
          altKey: true,
          bubbles: true,
          cancelable: true,
        }),
      );
    });
    await settle();
    const [read] = bridge.sent("read_properties");
    expect(read.path).toBe("/home/ann/notes.txt");
    bridge.resolve(read, { ...FILE_PROPERTIES, mode: 0o644 });
    await settle();
    expect(bridge.sent("measure_folder")).toHaveLength(0);
    await click(container.querySelector('[data-permission="owner-execute"]'));
    const [change] = bridge.sent("set_permissions");
    expect(change.mode).toBe(0o744);
    bridge.reject(
      change,
      "Cannot change the permissions of /home/ann/notes.txt: Operation not permitted (os error 1)",
    );
    await settle();
    // What the disk holds is read again and shown with the system's text.
    const again = bridge.sent("read_properties");
    expect(again).toHaveLength(2);
    bridge.resolve(again[1], {
      ...FOLDER_PROPERTIES,
      kind: "file",
      name: "notes.txt",
      mode: 0o644,
    });
    await settle();
    expect(container.querySelector('[data-permission="owner-execute"]').checked).toBe(false);
    expect(container.querySelector(".properties-error").textContent).toContain(
      "Operation not permitted",
    );
  });
});
