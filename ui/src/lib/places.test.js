import { describe, expect, it } from "vitest";
import { markedPlace, placeItems, placesKeyCommand, sidebarMove, sidebarShown } from "./places.js";

const PLACES = {
  home: { name: "Home", path: "/home/u" },
  folders: [
    { kind: "documents", name: "Documents", path: "/home/u/Documents" },
    { kind: "music", name: "Musik", path: "/home/u/Musik" },
  ],
  root: { name: "File System", path: "/" },
  bookmarks: [
    { name: "Work", path: "/home/u/Documents/work", exists: true },
    { name: "Gone", path: "/srv/gone", exists: false },
  ],
  volumes: [
    {
      id: "mount:/media/stick",
      name: "stick",
      mount_path: "/media/stick",
      can_mount: false,
      can_unmount: true,
      can_eject: false,
    },
    {
      id: "volume:abc",
      name: "Disk",
      mount_path: null,
      can_mount: true,
      can_unmount: false,
      can_eject: true,
    },
  ],
};

describe("placeItems", () => {
  it("orders the places, the bookmarks and the devices", () => {
    const items = placeItems(PLACES);
    expect(items.map((item) => [item.place, item.section, item.name, item.path])).toEqual([
      ["home", "places", "Home", "/home/u"],
      ["documents", "places", "Documents", "/home/u/Documents"],
      ["music", "places", "Musik", "/home/u/Musik"],
      ["root", "places", "File System", "/"],
      ["trash", "places", "Trash", null],
      ["bookmark", "bookmarks", "Work", "/home/u/Documents/work"],
      ["bookmark", "bookmarks", "Gone", "/srv/gone"],
      ["volume", "devices", "stick", "/media/stick"],
      ["volume", "devices", "Disk", null],
    ]);
    expect(items.filter((item) => item.missing).map((item) => item.name)).toEqual(["Gone"]);
    expect(new Set(items.map((item) => item.key)).size).toBe(items.length);
  });

  it("has the Trash before the places are known", () => {
    expect(placeItems(null).map((item) => item.place)).toEqual(["trash"]);
  });
});

describe("markedPlace", () => {
  const items = placeItems(PLACES);
  it.each([
    ["/home/u", "home"],
    ["/home/u/Documents", "documents"],
    ["/home/u/Documents/work/2024", "bookmark:0:/home/u/Documents/work"],
    ["/home/u/Documents/workshop", "documents"],
    ["/home/u/Music", "home"],
    ["/media/stick/photos", "volume:mount:/media/stick"],
    ["/etc", "root"],
    ["/", "root"],
    ["", null],
  ])("marks the longest place holding %s", (shown, key) => {
    expect(markedPlace(items, shown, false)).toBe(key);
  });

  it("marks the Trash while it is shown", () => {
    expect(markedPlace(items, "/home/u", true)).toBe("trash");
  });
});

describe("sidebarMove", () => {
  it.each([
    ["ArrowDown", 0, 4, 1],
    ["ArrowDown", 3, 4, 3],
    ["ArrowUp", 2, 4, 1],
    ["ArrowUp", 0, 4, 0],
    ["Home", 3, 4, 0],
    ["End", 0, 4, 3],
    ["ArrowLeft", 1, 4, null],
    ["Enter", 1, 4, null],
    ["ArrowDown", 0, 0, null],
  ])("%s from %i of %i goes to %s", (key, index, count, moved) => {
    expect(sidebarMove(key, index, count)).toBe(moved);
  });
});

describe("sidebarShown", () => {
  it.each([
    ["shown", 400, true],
    ["hidden", 1200, false],
    [null, 639, false],
    [null, 640, true],
    ["nonsense", 1000, true],
  ])("stored %s at width %i shows: %s", (stored, width, shown) => {
    expect(sidebarShown(stored, width)).toBe(shown);
  });
});

describe("placesKeyCommand", () => {
  it.each([
    [{ key: "F9" }, "toggleSidebar"],
    [{ key: "F6" }, "switchFocus"],
    [{ key: "d", ctrlKey: true }, "addBookmark"],
    [{ key: "D", ctrlKey: true }, "addBookmark"],
    [{ key: "d" }, null],
    [{ key: "d", ctrlKey: true, shiftKey: true }, null],
    [{ key: "F9", altKey: true }, null],
    [{ key: "F6", ctrlKey: true }, null],
  ])("%o asks for %s", (press, command) => {
    expect(placesKeyCommand(press)).toBe(command);
  });
});
