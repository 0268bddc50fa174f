// The Properties dialog's texts, its permission checkboxes and its buttons.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PropertiesDialog } from "./PropertiesDialog.jsx";

let root;
beforeEach(() => {
  root = document.createElement("div");
  document.body.append(root);
});
afterEach(() => {
  render(null, root);
  root.remove();
});

const click = (element) => act(() => element.click());
const button = (label) => [...root.querySelectorAll("button")].find((b) => b.textContent === label);

const FILE = {
  path: "/home/u/notes.txt",
  name: "notes.txt",
  folder: "/home/u",
  kind: "file",
  mime: "text/plain",
  description: "Plain text document",
  size: 2607,
  modified_ms: Date.UTC(2024, 11, 3, 14, 5, 9),
  accessed_ms: Date.UTC(2024, 11, 4, 8, 0, 1),
  uid: 1000,
  gid: 54321,
  owner: "u",
  group: null,
  mode: 0o640,
  editable: true,
  link_target: null,
  target_exists: false,
};

function view(properties, extra = {}) {
  return {
    path: properties.path,
    properties,
    error: null,
    measure: null,
    progress: "done",
    change: null,
    ...extra,
  };
}

function field(container, name) {
  return container.querySelector(`[data-field="${name}"]`)?.textContent;
}

function draw(shown, actions = { close: vi.fn(), stop: vi.fn(), toggle: vi.fn() }) {
  act(() => render(<PropertiesDialog view={shown} {...actions} />, root));
  return { container: root, ...actions };
}

describe("PropertiesDialog", () => {
  it("shows a file's lines", () => {
    const { container } = draw(view(FILE));
    expect(field(container, "name")).toBe("notes.txt");
    expect(field(container, "type")).toBe("Plain text document (text/plain)");
    expect(field(container, "location")).toBe("/home/u");
    expect(field(container, "size")).toBe("2,607 bytes (2.6 kB)");
    expect(field(container, "owner")).toBe("u");
    expect(field(container, "group")).toBe("54321");
    expect(field(container, "modified")).toMatch(/14|2024/);
    expect(field(container, "link-target")).toBeUndefined();
  });

  it("shows the permissions as checkboxes that switch one bit", () => {
    const { container, toggle } = draw(view(FILE));
    const box = (name) => container.querySelector(`[data-permission="${name}"]`);
    expect(box("owner-read").checked).toBe(true);
    expect(box("owner-write").checked).toBe(true);
    expect(box("group-read").checked).toBe(true);
    expect(box("group-write").checked).toBe(false);
    expect(box("others-read").checked).toBe(false);
    expect(container.textContent).toContain("rw-r----- (0640)");
    click(box("others-read"));
    expect(toggle).toHaveBeenCalledWith("others", "read");
  });

  it("keeps the checkboxes disabled where the user may not change them", () => {
    const { container } = draw(view({ ...FILE, editable: false }));
    for (const box of container.querySelectorAll("input[type=checkbox]")) {
      expect(box.disabled).toBe(true);
    }
  });

  it("says where a link leads and when nothing is there", () => {
    const link = { ...FILE, kind: "link", mime: "inode/symlink", description: "Link" };
    const dangling = draw(view({ ...link, link_target: "gone.txt", target_exists: false }));
    expect(field(dangling.container, "link-target")).toBe("gone.txt (which does not exist)");
    const whole = draw(view({ ...link, link_target: "notes.txt", target_exists: true }));
    expect(field(whole.container, "link-target")).toBe("notes.txt");
  });

  it("grows a folder's total as it counts, with Stop until it ends", () => {
    const folder = { ...FILE, kind: "folder", mime: "inode/directory", description: "Folder" };
    const counting = draw(view(folder, { progress: "running" }));
    expect(field(counting.container, "size")).toBe("Counting…");
    draw(
      view(folder, { progress: "running", measure: { items: 2000, bytes: 4000, unreadable: 0 } }),
      counting,
    );
    expect(field(root, "size")).toBe("4,000 bytes (4.0 kB) in 2,000 items, counting…");
    click(button("Stop"));
    expect(counting.stop).toHaveBeenCalled();
    draw(view(folder, { measure: { items: 8, bytes: 2607, unreadable: 0 } }));
    expect(field(root, "size")).toBe("2,607 bytes (2.6 kB) in 8 items");
    expect(button("Stop")).toBeUndefined();
  });

  it("closes with Close and with Escape, and shows why a change failed", () => {
    const { close } = draw(
      view(FILE, { change: "Cannot change the permissions of /x: Operation not permitted" }),
    );
    expect(root.querySelector(".properties-error").textContent).toBe(
      "Cannot change the permissions of /x: Operation not permitted",
    );
    click(button("Close"));
    act(() =>
      root
        .querySelector("[role=alertdialog]")
        .dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })),
    );
    expect(close).toHaveBeenCalledTimes(2);
  });
});
