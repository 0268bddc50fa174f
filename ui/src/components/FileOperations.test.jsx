// Tests of the file operations as the view draws and takes them: selected rows,
// the inline name field, the delete question, a conflict and the status line's button.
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
  file_data: [entry("docs", "dir"), entry("notes.txt", "file"), entry("todo.md", "file")],
};

let bridge;
let container;

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
// A row's name as its name cell draws it.
const rowName = (button) => button.querySelector(".entry-name")?.textContent ?? button.textContent;
const row = (name) =>
  [...container.querySelectorAll(".file-wrapper > button[data-index]")].find(
    (button) => rowName(button) === name,
  );
const selectedNames = () =>
  [...container.querySelectorAll('.file-wrapper > button[aria-selected="true"]')].map(rowName);
const status = () => container.querySelector(".status-line").textContent;
async function press(key, modifiers = {}, target = document.activeElement) {
  const event = new KeyboardEvent("keydown", {
    key,
    bubbles: true,
    cancelable: true,
    ...modifiers,
  });
  await act(() => target.dispatchEvent(event));
  await settle();
  return event;
}
async function click(element, modifiers = {}) {
  const event = new MouseEvent("click", {
    bubbles: true,
    cancelable: true,
    detail: 1,
    ...modifiers,
  });
  await act(() => element.dispatchEvent(event));
  await settle();
}

beforeEach(async () => {
  // Rows in the order listed.
  window.localStorage.setItem("tarnwick.order", "directory");
  bridge = installFakeBridge();
  vi.spyOn(console, "log").mockImplementation(() => {});
  container = document.createElement("div");
  document.body.append(container);
  await act(() => render(<ExplorerView />, container));
  bridge.resolve(bridge.sent("open_root")[0], home);
  await settle();
});

afterEach(() => {
  act(() => render(null, container));
  container.remove();
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("file operations in the view", () => {
  it("selects with Ctrl+click and Shift+click without opening, announced and counted", async () => {
    // Nothing selected: the focused row is the one announced.
    expect(selectedNames()).toEqual(["docs"]);
    await click(row("todo.md"), { ctrlKey: true });
    expect(selectedNames()).toEqual(["todo.md"]);
    expect(row("todo.md").classList.contains("selected")).toBe(true);
    await click(row("docs"), { shiftKey: true });
    expect(selectedNames()).toEqual(["docs", "notes.txt", "todo.md"]);
    expect(status()).toBe("3 selected");
    expect(bridge.sent("open_dir")).toHaveLength(0);
    expect(bridge.sent("open_file")).toHaveLength(0);
    expect(container.querySelector(".file-wrapper").getAttribute("aria-multiselectable")).toBe(
      "true",
    );
  });

  it("renames with F2 in a field over the name, the stem selected, kept open when refused", async () => {
    await press("ArrowDown", {}, row("docs"));
    await press("F2");
    const field = container.querySelector("input.name-field");
    expect(document.activeElement).toBe(field);
    expect([field.value, field.selectionStart, field.selectionEnd]).toEqual(["notes.txt", 0, 5]);
    field.value = "todo.md";
    await press("Enter", {}, field);
    const sent = bridge.sent("rename_entry");
    expect(sent.map(({ path, name }) => ({ path, name }))).toEqual([
      { path: "/home/ann/notes.txt", name: "todo.md" },
    ]);
    const refusal = "Cannot rename /home/ann/notes.txt: File exists (os error 17)";
    await act(() => bridge.reject(sent[0], refusal));
    await settle();
    expect(status()).toBe(refusal);
    expect(container.querySelector("input.name-field")).not.toBeNull();
    await press("Escape", {}, container.querySelector("input.name-field"));
    expect(container.querySelector("input.name-field")).toBeNull();
  });

  it("asks before deleting for good with Cancel as the default, and Undo after the trash", async () => {
    await press("Delete", { shiftKey: true }, row("docs"));
    const dialog = container.querySelector('[role="alertdialog"]');
    expect(dialog.textContent).toContain("Delete 1 item permanently?");
    expect(dialog.textContent).toContain("\u201cdocs\u201d");
    expect(document.activeElement.textContent).toBe("Cancel");
    await click(document.activeElement);
    expect(container.querySelector('[role="alertdialog"]')).toBeNull();
    expect(bridge.sent("delete_entries")).toHaveLength(0);

    await press("Delete", {}, row("docs"));
    const trash = bridge.sent("trash_entries")[0];
    expect(trash.paths).toEqual(["/home/ann/docs"]);
    await act(() =>
      bridge.resolve(trash, {
        trashed: [{ path: "/home/ann/docs", trashedPath: "/t/files/docs" }],
        failed: [],
      }),
    );
    await settle();
    expect(status()).toBe("Moved 1 item to the trash" + "Undo");
    await click(container.querySelector(".status-action"));
    expect(bridge.sent("undo_operation")[0]).toMatchObject({
      kind: "trash",
      items: [{ before: "/home/ann/docs", now: "/t/files/docs" }],
    });
  });

  it("asks a job's conflict with the answers that fit and apply to all", async () => {
    await press("v", { ctrlKey: true }, row("docs"));
    await act(() =>
      bridge.resolve(bridge.sent("read_clipboard_files")[0], {
        paths: ["/elsewhere/notes.txt"],
        cut: false,
      }),
    );
    await settle();
    for (const subscription of bridge
      .subscriptions("job-progress")
      .concat(bridge.subscriptions("job-conflict"))) {
      await act(() => bridge.resolve(subscription, subscription.message.event.length));
    }
    await settle();
    const job = bridge.sent("copy_entries")[0];
    expect(job).toMatchObject({ paths: ["/elsewhere/notes.txt"], destination: "/home/ann" });
    await act(() =>
      bridge.emit("job-conflict", {
        jobId: job.jobId,
        source: "/elsewhere/notes.txt",
        target: "/home/ann/notes.txt",
        sourceIsFolder: false,
        targetIsFolder: false,
      }),
    );
    await settle();
    const dialog = container.querySelector('[role="alertdialog"]');
    const buttons = [...dialog.querySelectorAll("button")].map((button) => button.textContent);
    expect(buttons).toEqual(["Replace", "Skip", "Keep both"]);
    expect(document.activeElement.textContent).toBe("Skip");
    await click(dialog.querySelector('input[type="checkbox"]'));
    await click([...dialog.querySelectorAll("button")].at(-1));
    expect(bridge.sent("answer_conflict")[0]).toMatchObject({
      jobId: job.jobId,
      choice: "keep_both",
      applyToAll: true,
    });
    expect(container.querySelector('[role="alertdialog"]')).toBeNull();
  });

  it("answers the window's Edit menu: rows on the list, text in a field, the search field else", async () => {
    const edit = (name) => {
      let answer;
      act(() => {
        answer = window.__TARNWICK_EDIT__(name);
      });
      return answer;
    };
    row("notes.txt").focus();
    expect(edit("selectAll")).toBe("done");
    await settle();
    expect(selectedNames()).toEqual(["docs", "notes.txt", "todo.md"]);
    expect(edit("copy")).toBe("done");
    expect(bridge.sent("set_clipboard_files")[0]).toMatchObject({
      paths: ["/home/ann/docs", "/home/ann/notes.txt", "/home/ann/todo.md"],
      cut: false,
    });
    container.querySelector("input").focus();
    expect(edit("paste")).toBe("text");
    expect(edit("selectAll")).toBe("text");
    document.activeElement.blur();
    expect(edit("selectAll")).toBe("search");
    expect(edit("undo")).toBe("done");
    expect(edit("nonsense")).toBe("text");
  });

  it("drags rows out as file addresses and moves them onto a folder row", async () => {
    const drag = async (type, target, dataTransfer, modifiers = {}) => {
      const event = new Event(type, { bubbles: true, cancelable: true });
      Object.assign(event, { ctrlKey: false, ...modifiers });
      Object.defineProperty(event, "dataTransfer", { value: dataTransfer });
      await act(() => target.dispatchEvent(event));
      return event;
    };
    const carried = {};
    const transfer = { setData: (type, value) => (carried[type] = value) };
    expect(row("notes.txt").getAttribute("draggable")).toBe("true");
    await drag("dragstart", row("notes.txt"), transfer);
    expect(carried).toEqual({
      "text/uri-list": "file:///home/ann/notes.txt\r\n",
      "text/plain": "/home/ann/notes.txt",
    });
    expect(transfer.effectAllowed).toBe("copyMove");
    // A file row takes nothing; a folder row takes the rows, moving them.
    expect((await drag("dragover", row("todo.md"), transfer)).defaultPrevented).toBe(false);
    expect((await drag("dragover", row("docs"), transfer)).defaultPrevented).toBe(true);
    expect(transfer.dropEffect).toBe("move");
    expect((await drag("drop", row("docs"), transfer)).defaultPrevented).toBe(true);
    await drag("dragend", row("notes.txt"), transfer);
    await settle();
    for (const subscription of bridge
      .subscriptions("job-progress")
      .concat(bridge.subscriptions("job-conflict"))) {
      await act(() => bridge.resolve(subscription, subscription.message.event.length));
    }
    await settle();
    expect(bridge.sent("move_entries")[0]).toMatchObject({
      paths: ["/home/ann/notes.txt"],
      destination: "/home/ann/docs",
    });
  });
});
