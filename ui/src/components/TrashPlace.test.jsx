// Tests of the Trash place as drawn: its path bar, columns and rows, its row and list menus,
// and the Empty Trash button with its question.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../testing/fakeBridge.js";
import { ExplorerView } from "./ExplorerView.jsx";

const FILES = "/home/ann/.local/share/Trash/files";
const item = (name, original_path, deleted) => ({
  name,
  full_path: `${FILES}/${name}`,
  file_type: "file",
  is_dot_file: false,
  size: 532,
  modified: 1000,
  type: { mime: "text/plain", description: "plain text document", kind: "text" },
  original_path,
  deleted,
});
const TRASH = {
  current_path: "trash:///",
  file_data: [item("notes.txt", "/home/ann/notes.txt", Date.now()), item("lost", null, null)],
  homeTrash: FILES,
};

let bridge;
let container;

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const row = (name) =>
  [...container.querySelectorAll(".file-wrapper > button")].find(
    (button) => button.querySelector(".entry-name")?.textContent === name,
  );
const texts = (selector) =>
  [...container.querySelectorAll(selector)].map((node) => node.textContent);
const button = (label) =>
  [...container.querySelectorAll("button")].find((each) => each.textContent === label);

async function rightClick(element) {
  const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
  await act(() => element.dispatchEvent(event));
}
async function click(element) {
  await act(() => element.click());
  await settle();
}
// The page listens for job events before it starts a job.
async function answerJobSubscriptions() {
  for (const subscription of bridge
    .subscriptions("job-progress")
    .concat(bridge.subscriptions("job-conflict"))) {
    await act(() => bridge.resolve(subscription, subscription.message.event.length));
  }
  await settle();
}

beforeEach(async () => {
  bridge = installFakeBridge();
  vi.spyOn(console, "log").mockImplementation(() => {});
  container = document.createElement("div");
  document.body.append(container);
  await act(() => render(<ExplorerView />, container));
  // A window started in the Trash ("tarnwick trash:///").
  bridge.resolve(bridge.sent("open_root")[0], TRASH);
  await settle();
});

afterEach(() => {
  act(() => render(null, container));
  container.remove();
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("the Trash place", () => {
  it("shows Trash in the path bar, the trash's columns and each item's original location", () => {
    expect(texts(".breadcrumb-item")).toEqual(["Trash"]);
    expect(texts(".column-header button")).toEqual([
      "Name",
      "Size",
      "Deleted",
      "Original location",
    ]);
    expect(row("notes.txt").querySelector(".cell-type").textContent).toBe("/home/ann/notes.txt");
    expect(row("lost").querySelector(".cell-type").textContent).toBe("—");
    expect(row("lost").querySelector(".cell-modified").textContent).toBe("—");
    expect(container.querySelector(".status-line").textContent).toBe("2 items in the trash");
    expect(container.querySelector(".file-wrapper").getAttribute("aria-label")).toBe("Trash");
  });

  it("offers Restore and Delete permanently on a row, and Restore sends the item", async () => {
    await rightClick(row("notes.txt"));
    expect(texts(".row-menu button")).toEqual([
      "Open",
      "Restore",
      "Delete permanently",
      "Copy path",
    ]);
    await click(button("Restore"));
    await answerJobSubscriptions();
    expect(bridge.sent("restore_from_trash").at(-1).paths).toEqual([`${FILES}/notes.txt`]);
  });

  it("offers Empty Trash on the list's empty area", async () => {
    await rightClick(container.querySelector(".file-wrapper"));
    expect(texts(".row-menu button")).toEqual(["Empty Trash"]);
  });

  it("asks before emptying, Cancel holding the focus and deleting nothing", async () => {
    await click(container.querySelector("button.empty-trash"));
    const dialog = container.querySelector('[role="alertdialog"]');
    expect(dialog.querySelector(".dialog-title").textContent).toBe("Delete 2 items permanently?");
    expect(document.activeElement.textContent).toBe("Cancel");
    await click(button("Cancel"));
    expect(container.querySelector('[role="alertdialog"]')).toBeNull();
    expect(bridge.sent("empty_trash")).toEqual([]);
    await click(container.querySelector("button.empty-trash"));
    await click(button("Delete"));
    await answerJobSubscriptions();
    expect(bridge.sent("empty_trash")).toHaveLength(1);
  });
});
