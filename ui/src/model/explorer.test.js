// Tests of the explorer's model without drawing anything: sequences of actions
// and the state and effects they lead to.
import { describe, expect, it } from "vitest";
import { expandRecords, expandValue } from "../bridge/runtime.js";
import { visibleEntries } from "../lib/dotFiles.js";
import { current, isSearch } from "../lib/history.js";
import { folderSummaryText } from "../lib/statusText.js";
import { DIRECTORY_ORDER, FIRST_ORDER, orderEntries } from "../lib/sortEntries.js";
import {
  FIRST_SCREEN_ROWS,
  SORTED_WHOLE,
  SORT_IN_SLICES_FROM,
  initialState,
  itemCount,
  ringIndex,
  statusLine,
  update,
  ways,
  FAILURE_SHOWN_MS,
} from "./explorer.js";

const entry = (path, file_type = "file") => {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return { name, full_path: path, file_type, is_dot_file: name.startsWith(".") };
};
const folder = (path, names) => ({
  current_path: path,
  file_data: names.map((name) => entry(`${path}/${name}`, name.endsWith("/") ? "dir" : "file")),
});
const HOME = folder("/home/ann", ["docs", "notes.txt", ".profile", "zeta"]);
const DOCS = folder("/home/ann/docs", ["a.txt", "b.txt"]);

// Runs `actions` from `state`; each action may be a function of the state so
// far (to answer the latest listing asked for). Returns the last state and
// every effect asked for on the way. Lists are in directory order unless a
// test chooses another.
function run(actions, state = initialState(DIRECTORY_ORDER)) {
  const effects = [];
  for (const given of actions) {
    const action = typeof given === "function" ? given(state) : given;
    const result = update(state, action);
    state = result.state;
    effects.push(...result.effects);
  }
  return { state, effects };
}

// The answer to the latest listing asked for.
const answer =
  (value, ok = true) =>
  (state) => ({ type: "answer", token: state.latest, ok, value });
const listings = (effects) => effects.filter((effect) => effect.kind === "listing");
const sends = (effects, cmd) =>
  effects.filter((effect) => effect.kind === "send" && effect.cmd === cmd);
const logged = (effects) => effects.filter((effect) => effect.kind === "log").map((e) => e.value);
const key = (command, at = 0) => ({ type: "keyPressed", command, at, page: 2 });
const search = (q) => ({ type: "searchStarted", q });
const matches = (searchId, data) => ({ type: "matches", payload: { data, done: false, searchId } });
const ended = (searchId, data) => ({
  type: "searchEnded",
  payload: { data, done: true, searchId },
});
const names = (state) => state.entries.map((row) => row.name);

const AT_HOME = [{ type: "goHome" }, answer(HOME)];

describe("start", () => {
  it("asks for the home folder once and shows it, dot files hidden, and watches it", () => {
    const first = update(initialState(), { type: "goHome" });
    expect(first.effects).toEqual([{ kind: "listing", token: 1, cmd: "open_root", args: {} }]);
    const { state, effects } = run(AT_HOME);
    expect(listings(effects)).toHaveLength(1);
    expect(names(state)).toEqual(["docs", "notes.txt", "zeta"]);
    expect(state.history).toEqual({ paths: ["/home/ann"], index: 0 });
    expect(sends(effects, "watch_dir")).toEqual([
      { kind: "send", cmd: "watch_dir", args: { path: "/home/ann" } },
    ]);
    expect([state.navigation, state.focus.ticket, state.request]).toEqual([1, 1, null]);
  });

  it("says why the home folder cannot be listed for a while, and lists / instead", () => {
    const reason = "Error reading root file system: No such file or directory (os error 2)";
    const { state, effects } = run([{ type: "goHome" }, answer(reason, false)]);
    expect(statusLine(state)).toEqual({
      text: "Cannot open the home folder: No such file or directory (os error 2)",
      failure: true,
    });
    expect(logged(effects)).toEqual([reason]);
    expect(listings(effects).at(-1)).toMatchObject({ cmd: "open_dir", args: { fullPath: "/" } });
    const root = run([answer(folder("/", ["etc/", "home/"]))], state).state;
    expect(root.listing.path).toBe("/");
    expect(statusLine(root).failure).toBe(true);
    const timer = effects.find((effect) => effect.kind === "timer");
    expect(timer.ms).toBe(FAILURE_SHOWN_MS);
    expect(update(state, timer.action).state.failure).toBeNull();
  });
});

describe("a window started at a path given on the command line", () => {
  it.each([
    ["a file: the focus goes onto its row", { focus: "/home/ann/zeta" }, 2, null],
    [
      "a folder it could not show: the status line says why",
      {
        start_failure: {
          path: "/gone",
          error: "Error reading directory No such file (os error 2)",
        },
      },
      0,
      "Cannot open folder /gone: No such file (os error 2)",
    ],
  ])("%s", (_, extra, ring, failure) => {
    const { state, effects } = run([{ type: "goHome" }, answer({ ...HOME, ...extra })]);
    expect(ringIndex(state.entries, state.focus)).toBe(ring);
    expect(state.failure).toBe(failure);
    expect(sends(effects, "watch_dir")).toHaveLength(1);
  });
});

describe("one open_dir path for navigation, reading again and leaving a search", () => {
  // What each way asks for, and what its answer changes: a step in the
  // history, the list shown from its top, the focus moved onto the first row.
  it.each([
    ["a folder opened", [{ type: "openDir", path: "/home/ann/docs" }], "/home/ann/docs", 2, 1, 1],
    ["F5", [key("reload")], "/home/ann", 1, 0, 0],
    [
      "the shown folder changed on disk",
      [{ type: "folderChanged", path: "/home/ann" }],
      "/home/ann",
      1,
      0,
      0,
    ],
    // The search stays ahead in the history, to go forward to.
    ["Escape on the list after a search", [search("o"), key("leaveSearch")], "/home/ann", 2, 2, 0],
    ["Escape in the field after a search", [search("o"), key("focusList")], "/home/ann", 2, 2, 1],
  ])("%s", (_, actions, asked, visited, shownFromTop, focusMoved) => {
    const before = run(AT_HOME).state;
    const { state: waiting, effects } = run(actions, before);
    expect(listings(effects)).toEqual([
      { kind: "listing", token: waiting.latest, cmd: "open_dir", args: { fullPath: asked } },
    ]);
    const value = asked === "/home/ann" ? HOME : DOCS;
    const { state } = run([answer(value)], waiting);
    expect(state.search).toBeNull();
    expect(state.listing.path).toBe(asked);
    expect(state.history.paths).toHaveLength(visited);
    expect(current(state.history)).toBe(asked);
    expect(state.navigation - before.navigation).toBe(shownFromTop);
    expect(state.focus.ticket - before.focus.ticket).toBe(focusMoved);
  });

  it("shows only the answer to the latest listing asked for and logs a late failure", () => {
    const { state: asked } = run([...AT_HOME, { type: "openDir", path: "/home/ann/docs" }]);
    const firstToken = asked.latest;
    const { state, effects } = run(
      [
        { type: "openDir", path: "/home/ann/zeta" },
        { type: "answer", token: firstToken, ok: true, value: DOCS },
        { type: "answer", token: firstToken, ok: false, value: "late" },
      ],
      asked,
    );
    expect(state.listing.path).toBe("/home/ann");
    expect(logged(effects)).toEqual(["late"]);
    expect(state.failure).toBeNull();
  });

  it("reads nothing again while a navigation is on its way", () => {
    const { effects } = run([
      ...AT_HOME,
      { type: "openDir", path: "/home/ann/docs" },
      key("reload"),
    ]);
    expect(listings(effects).map((effect) => effect.args.fullPath)).toEqual([
      undefined,
      "/home/ann/docs",
    ]);
  });
});

describe("search", () => {
  const found = [entry("/home/ann/docs/a.txt"), entry("/home/ann/.b")];

  it("is kept once: started, updated, ended", () => {
    const table = [
      [search("o"), "Searching below /home/ann\u2026 0 matches", true, []],
      [
        matches("search-1", found.slice(0, 1)),
        "Searching below /home/ann\u2026 1 match",
        true,
        ["a.txt"],
      ],
      [matches("search-1", found), "Searching below /home/ann\u2026 2 matches", true, ["a.txt"]],
      [ended("search-1", found), "2 matches", false, ["a.txt"]],
    ];
    let state = run(AT_HOME).state;
    for (const [action, text, running, shown] of table) {
      state = update(state, action).state;
      expect(statusLine(state).text, action.type).toBe(text);
      expect(state.search.running, action.type).toBe(running);
      expect(names(state), action.type).toEqual(shown);
    }
  });

  it("follows one array that every update grows in place, dot files hidden", () => {
    const data = [];
    let state = run([...AT_HOME, search("o")]).state;
    const table = [
      [[entry("/home/ann/a.txt")], ["a.txt"], "1 match"],
      [[entry("/home/ann/.b"), entry("/home/ann/c.txt")], ["a.txt", "c.txt"], "3 matches"],
      [[entry("/home/ann/d.txt")], ["a.txt", "c.txt", "d.txt"], "4 matches"],
    ];
    for (const [added, shown, count] of table) {
      const before = state;
      data.push(...added);
      state = update(state, matches("search-1", data)).state;
      expect(names(state)).toEqual(shown);
      expect(statusLine(state).text).toBe(`Searching below /home/ann\u2026 ${count}`);
      expect(before).not.toBe(state);
    }
    expect(names(update(state, ended("search-1", data)).state)).toEqual([
      "a.txt",
      "c.txt",
      "d.txt",
    ]);
  });

  it("sorts a long finished list a slice at a time, showing walk order until then", () => {
    const many = Array.from({ length: SORT_IN_SLICES_FROM }, (_, index) =>
      entry(`/home/ann/f${SORT_IN_SLICES_FROM - index}`),
    );
    const first = run(
      [...AT_HOME, search("o"), ended("search-1", many)],
      initialState(FIRST_ORDER),
    );
    const sorts = (effects) => effects.filter((effect) => effect.kind === "sortMatches");
    const [asked] = sorts(first.effects);
    expect(asked).toMatchObject({ searchId: "search-1", list: many, order: FIRST_ORDER });
    expect(sorts(first.effects)).toHaveLength(1);
    expect(first.state.entries).toBe(many);
    expect(statusLine(first.state).text).toBe("20,000 matches, sorting\u2026");

    const sorted = [...many].reverse();
    const done = { type: "matchesSorted", ...asked, entries: sorted };
    const shown = run([done], first.state).state;
    expect([shown.entries, statusLine(shown).text]).toEqual([sorted, "20,000 matches"]);

    // A header clicked meanwhile asks for another sort in its place; the first one's end
    // changes nothing.
    const clicked = run([{ type: "sortBy", column: "name" }], first.state);
    expect(sorts(clicked.effects)).toMatchObject([{ order: { column: "name", descending: true } }]);
    expect(run([done], clicked.state).state).toBe(clicked.state);
    // Leaving the search drops the sort under way; coming back starts it again.
    const left = run([{ type: "openDir", path: "/home/ann/docs" }, answer(DOCS)], first.state);
    expect(left.effects.map((effect) => effect.kind)).toContain("stopSorting");
    const back = run([key("back")], left.state);
    expect(sorts(back.effects)).toMatchObject([{ list: many, order: FIRST_ORDER }]);
    expect(back.state.entries).toBe(many);
  });

  it("is sent only once the page listens for its events, and not when left before", () => {
    const started = run([...AT_HOME, search("notes")]);
    expect(started.effects.filter((effect) => effect.kind === "search")).toEqual([
      { kind: "search", searchId: "search-1" },
    ]);
    const sent = update(started.state, { type: "subscribed", searchId: "search-1" }).effects;
    expect(sent).toEqual([
      {
        kind: "startSearch",
        cmd: "search_files",
        args: {
          q: "notes",
          path: "/home/ann",
          searchId: "search-1",
          matchNames: true,
          ignoreCase: true,
          includeHidden: false,
        },
      },
    ]);
    const left = run(
      [{ type: "goHome" }, { type: "subscribed", searchId: "search-1" }],
      started.state,
    );
    expect(left.effects.filter((effect) => effect.kind === "startSearch")).toEqual([]);
  });

  // Which events change the list and which searches are told to stop.
  it.each([
    ["an event of another search", [matches("other", found)], [], 0],
    [
      "an event without a name",
      [{ type: "matches", payload: { data: found, done: false } }],
      [],
      0,
    ],
    ["a newer search", [search("x"), matches("search-1", found)], ["search-1"], 0],
    [
      "a folder opened",
      [{ type: "openDir", path: "/home/ann/docs" }, matches("search-1", found)],
      ["search-1"],
      0,
    ],
    ["an ended search left", [ended("search-1", found.slice(0, 1)), key("leaveSearch")], [], 1],
  ])("after %s", (_, actions, stopped, shown) => {
    const { state, effects } = run([...AT_HOME, search("o"), ...actions]);
    expect(sends(effects, "stop_search").map((effect) => effect.args.searchId)).toEqual(stopped);
    expect(state.search?.matches.length ?? state.entries.length).toBe(shown);
  });

  // A refused search: logged always, shown only while the list follows it.
  it.each([
    ["the followed search, still running", [], "search-1", true],
    ["the followed search, after its last event", [ended("search-1", [])], "search-1", true],
    ["a search left for a newer one", [search("x")], "search-1", false],
    [
      "a search left for a folder",
      [{ type: "openDir", path: "/home/ann/docs" }],
      "search-1",
      false,
    ],
    ["a search the page did not name", [], "other", false],
  ])("a failure of %s", (_, actions, searchId, shown) => {
    const reason =
      "Error getting entry: IO error for operation on /home/ann: No such file or directory (os error 2)";
    const { state, effects } = run([
      ...AT_HOME,
      search("o"),
      ...actions,
      { type: "searchFailed", searchId, value: reason },
    ]);
    expect(logged(effects)).toContain(reason);
    expect(statusLine(state)).toEqual(
      shown
        ? { text: "Cannot search /home/ann: No such file or directory (os error 2)", failure: true }
        : { text: statusLine({ ...state, failure: null }).text, failure: false },
    );
    expect(effects.some((effect) => effect.kind === "timer")).toBe(shown);
  });

  it("logs the end of every search it hears of, and times only the followed one's updates", () => {
    const { effects } = run([
      ...AT_HOME,
      search("o"),
      search("o"),
      matches("search-1", found),
      ended("search-1", found),
      matches("search-2", found),
      ended("search-2", found),
    ]);
    expect(logged(effects)).toEqual(["Done searching", "Done searching"]);
    expect(effects.filter((effect) => effect.name === "search")).toHaveLength(1);
  });

  it("leaves search results alone when the folder changes, and drops older listings", () => {
    const { state: waiting } = run([...AT_HOME, { type: "openDir", path: "/home/ann/docs" }]);
    const late = waiting.latest;
    const { state, effects } = run(
      [
        search("o"),
        { type: "answer", token: late, ok: true, value: DOCS },
        matches("search-1", found),
        { type: "folderChanged", path: "/home/ann" },
      ],
      waiting,
    );
    expect(state.search.matches).toBe(found);
    expect(state.listing.path).toBe("/home/ann");
    expect(listings(effects)).toEqual([]);
  });

  it("shows the dot files among the matches when asked, in the order found", () => {
    const { state } = run([
      ...AT_HOME,
      search("o"),
      matches("search-1", found),
      { type: "toggleDotFiles" },
    ]);
    expect(state.entries).toBe(found);
    expect(run([{ type: "toggleOrder" }], state).state.entries).toBe(found);
  });
});

describe("search as a place in the history", () => {
  const found = [
    entry("/home/ann/notes.txt"),
    entry("/home/ann/docs", "dir"),
    entry("/home/ann/z"),
  ];
  const searchesSent = (effects) => effects.filter((effect) => effect.kind === "search");
  // Complete results of "o" below the home folder, the focus on "docs".
  const RESULTS = [...AT_HOME, search("o"), ended("search-1", found), key("next")];

  it("walks hidden folders while dot files are shown, and says so while it runs", () => {
    const { state } = run([...AT_HOME, { type: "toggleDotFiles" }, search("o")]);
    const sent = update(state, { type: "subscribed", searchId: "search-1" }).effects;
    expect(sent[0].args.includeHidden).toBe(true);
    expect(statusLine(state).text).toBe(
      "Searching below /home/ann, hidden folders included\u2026 0 matches",
    );
    expect(statusLine(update(state, ended("search-1", found)).state).text).toBe("3 matches");
  });

  it("runs the search of the results shown again with F5, in their place in the history", () => {
    const { state: shown } = run(RESULTS);
    const { state, effects } = run([key("reload")], shown);
    expect(listings(effects)).toEqual([]);
    expect(searchesSent(effects)).toEqual([{ kind: "search", searchId: "search-2" }]);
    expect(state.search).toMatchObject({ q: "o", folder: "/home/ann", running: true });
    expect(state.history.paths).toHaveLength(2);
    expect(statusLine(state).text).toBe("Searching below /home/ann\u2026 0 matches");
  });

  it("goes back to complete results without searching, their focused row where it was", () => {
    const { state: left, effects: leaving } = run([
      ...RESULTS,
      key("open"),
      { type: "rowMeasured", searchId: "search-1", top: 120 },
      answer(DOCS),
    ]);
    expect(leaving.filter((effect) => effect.kind === "measureRow")).toEqual([
      { kind: "measureRow", index: 1, searchId: "search-1" },
    ]);
    expect(sends(leaving, "stop_search")).toEqual([]);
    expect(left.history.paths.map((place) => (isSearch(place) ? place.query : place))).toEqual([
      "/home/ann",
      "o",
      "/home/ann/docs",
    ]);

    const { state: back, effects } = run([key("back")], left);
    expect(listings(effects)).toEqual([]);
    expect(searchesSent(effects)).toEqual([]);
    expect(back.search.id).toBe("search-1");
    expect(back.entries).toBe(found);
    expect(back.listing.path).toBe("/home/ann");
    expect(back.placement).toEqual({ index: 1, top: 120 });
    expect(ringIndex(back.entries, back.focus)).toBe(1);
    expect(back.focus.ticket).toBe(left.focus.ticket + 1);
    expect(back.navigation).toBe(left.navigation + 1);
    expect(statusLine(back).text).toBe("3 matches");
    expect(back.history.index).toBe(1);

    // Forward to the folder and back again, then back to the folder searched
    // and forward again: the results each time, never searched again.
    const { state: again, effects: through } = run(
      [key("forward"), answer(DOCS), key("back"), key("back"), answer(HOME), key("forward")],
      back,
    );
    expect(listings(through).map((effect) => effect.args.fullPath)).toEqual([
      "/home/ann/docs",
      "/home/ann",
    ]);
    expect(searchesSent(through)).toEqual([]);
    expect(again.search.id).toBe("search-1");
    expect(ringIndex(again.entries, again.focus)).toBe(1);
    expect(again.history.index).toBe(1);
  });

  it.each([
    ["left before they were complete", [search("o"), matches("search-1", found)], 2],
    // Only the results left last are held.
    [
      "whose list was dropped for newer results",
      [
        search("o"),
        ended("search-1", found),
        { type: "openDir", path: "/home/ann/docs" },
        answer(DOCS),
        search("a"),
        ended("search-2", found),
        { type: "openDir", path: "/home/ann/z" },
        answer(folder("/home/ann/z", [])),
        key("back"),
        key("back"),
        answer(DOCS),
      ],
      3,
    ],
  ])("searches again when going back to results %s", (_, actions, named) => {
    const { state: left } = run([
      ...AT_HOME,
      ...actions,
      { type: "openDir", path: "/home/ann/docs" },
      answer(DOCS),
    ]);
    const { state, effects } = run([key("back")], left);
    expect(listings(effects)).toEqual([]);
    expect(searchesSent(effects)).toEqual([{ kind: "search", searchId: `search-${named}` }]);
    expect(state.search).toMatchObject({ q: "o", folder: "/home/ann", running: true });
    expect(statusLine(state).text).toBe("Searching below /home/ann\u2026 0 matches");
  });

  it("leaves results with Escape one step back onto their folder; Forward shows them again", () => {
    const { state: left, effects } = run([...RESULTS, key("leaveSearch"), answer(HOME)]);
    expect(left.search).toBeNull();
    expect(left.history.index).toBe(0);
    expect(sends(effects, "watch_dir").map((effect) => effect.args.path)).toEqual([
      "/home/ann",
      "/home/ann",
    ]);
    const { state, effects: forward } = run([key("forward")], left);
    expect(listings(forward)).toEqual([]);
    expect(state.search.id).toBe("search-1");
    expect(state.history.index).toBe(1);
  });

  it("takes a measurement only for the results it holds", () => {
    const { state } = run([...RESULTS, key("open")]);
    const measured = (searchId, top) =>
      update(state, { type: "rowMeasured", searchId, top }).state.history.paths[1].held.focusTop;
    expect(measured("search-1", 80)).toBe(80);
    expect(measured("other", 80)).toBeNull();
    expect(measured("search-1", null)).toBeNull();
  });
});

describe("keys", () => {
  const list = folder("/l", ["a", "b", "c", "d", "e"]);
  const shown = run([{ type: "goHome" }, answer(list)]).state;

  it.each([
    [["next"], 1],
    [["next", "next", "previous"], 1],
    [["previous"], 0],
    [["last"], 4],
    [["last", "first"], 0],
    [["pageDown", "pageDown", "pageDown"], 4],
    [["last", "pageUp"], 2],
  ])("%j puts the ring on row %i", (commands, index) => {
    const { state } = run(
      commands.map((command) => key(command)),
      shown,
    );
    expect(ringIndex(state.entries, state.focus)).toBe(index);
    expect(state.focus.ticket).toBe(shown.focus.ticket + commands.length);
  });

  it("opens the focused row with Enter: a folder is listed, a file opened, anything else refused", () => {
    const rows = folder("/r", ["dir/", "file"]);
    rows.file_data.push(entry("/r/sock", "unknown"));
    const at = run([{ type: "goHome" }, answer(rows)]).state;
    expect(listings(run([key("open")], at).effects)[0].args).toEqual({ fullPath: "/r/dir/" });
    expect(run([key("next"), key("open")], at).effects).toEqual([
      { kind: "openFile", path: "/r/file" },
    ]);
    const refused = run([key("last"), key("open")], at);
    expect(logged(refused.effects)).toEqual(["Unknown file, cannot open"]);
    expect(refused.state.failure).toBe("Cannot open sock: it is neither a file nor a folder");
    const dangling = {
      ...entry("/r/old", "unknown"),
      type: { mime: "inode/symlink", kind: "link" },
    };
    const withLink = run([{ type: "goHome" }, answer({ ...rows, file_data: [dangling] })]).state;
    expect(run([key("open")], withLink).effects).toEqual([
      { kind: "openFile", path: "/r/old", bytes: undefined, link: true },
    ]);
  });

  it("moves to the row whose name starts with the letters typed within a second", () => {
    const rows = folder("/t", ["apple", "banana", "berry", "cherry"]);
    const at = run([{ type: "goHome" }, answer(rows)]).state;
    const typed = (presses) => {
      const { state } = run(
        presses.map(([letter, time]) => key({ typeAhead: letter }, time)),
        at,
      );
      return state.entries[ringIndex(state.entries, state.focus)].name;
    };
    expect(typed([["b", 10]])).toBe("banana");
    expect(
      typed([
        ["b", 10],
        ["e", 200],
      ]),
    ).toBe("berry");
    expect(
      typed([
        ["b", 10],
        ["b", 2000],
      ]),
    ).toBe("berry");
    expect(
      typed([
        ["b", 10],
        ["c", 2000],
      ]),
    ).toBe("cherry");
  });

  it("goes back and forward through the history, on from a step not answered yet", () => {
    const visited = run([
      ...AT_HOME,
      { type: "openDir", path: "/home/ann/docs" },
      answer(DOCS),
    ]).state;
    const { state, effects } = run([key("back"), key("forward"), key("back")], visited);
    expect(listings(effects).map((effect) => effect.args.fullPath)).toEqual([
      "/home/ann",
      "/home/ann/docs",
      "/home/ann",
    ]);
    const { state: back } = run([answer(HOME)], state);
    expect(back.history).toEqual({ paths: ["/home/ann", "/home/ann/docs"], index: 0 });
    expect(listings(run([key("back")], back).effects)).toEqual([]);
  });

  it("opens the parent of the folder a navigation on its way leads to", () => {
    const { effects } = run([
      ...AT_HOME,
      { type: "openDir", path: "/home/ann/docs" },
      key("parent"),
      key("parent"),
    ]);
    expect(listings(effects).map((effect) => effect.args.fullPath)).toEqual([
      undefined,
      "/home/ann/docs",
      "/home/ann",
      "/home",
    ]);
  });
});

describe("toggles, menu and clipboard", () => {
  it("remembers the order chosen, keeps the focused entry's row, and copies on request", () => {
    const { state, effects } = run([
      { type: "goHome" },
      answer(folder("/o", ["b", "a"])),
      key("next"),
      { type: "toggleOrder" },
      { type: "showRowMenu", entry: entry("/o/a"), x: 3, y: 4 },
      { type: "copyPath", path: "/o/a" },
      { type: "closeRowMenu" },
    ]);
    expect(names(state)).toEqual(["a", "b"]);
    expect(ringIndex(state.entries, state.focus)).toBe(0);
    expect(state.rowMenu).toBeNull();
    expect(effects.filter((effect) => ["store", "copy"].includes(effect.kind))).toEqual([
      { kind: "store", key: "tarnwick.order", value: "name" },
      { kind: "copy", text: "/o/a" },
    ]);
  });

  it("keeps a newer failure shown when an older one's time runs out", () => {
    const { state, effects } = run([
      { type: "openEntry", entry: entry("/x/s", "unknown") },
      {
        type: "failed",
        attempt: { action: "file", path: "/x/f" },
        value: "Error opening file: no",
      },
    ]);
    const [older, newer] = effects.filter((effect) => effect.kind === "timer");
    const kept = update(state, older.action).state;
    expect(kept.failure).toBe("Cannot open /x/f: no");
    expect(update(kept, newer.action).state.failure).toBeNull();
  });
});

describe("columns", () => {
  const detailed = (name, size, modified, type = "dir") => ({
    ...entry(`/w/${name}`, type),
    size,
    modified,
    type: null,
  });
  const W = {
    current_path: "/w",
    file_data: [
      detailed("old.txt", 5, 100, "file"),
      detailed("sub", 4096, 50),
      detailed("big.iso", 9e9, 300, "file"),
      detailed(".hidden", 1, 400, "file"),
      detailed("new.txt", 7, 500, "file"),
    ],
  };
  const stored = (effects) =>
    effects.filter((effect) => effect.kind === "store").map((effect) => effect.value);

  it("sorts a first run by name, folders first", () => {
    const { state } = run([{ type: "goHome" }, answer(W)], initialState());
    expect(state.order).toEqual(FIRST_ORDER);
    expect(names(state)).toEqual(["sub", "big.iso", "new.txt", "old.txt"]);
  });

  it("sorts by a header clicked, reverses on a second click, and remembers each", () => {
    const { state, effects } = run(
      [{ type: "goHome" }, answer(W), { type: "sortBy", column: "modified" }],
      initialState(),
    );
    expect(names(state)).toEqual(["sub", "new.txt", "big.iso", "old.txt"]);
    const again = run([{ type: "sortBy", column: "modified" }], state);
    expect(names(again.state)).toEqual(["sub", "old.txt", "big.iso", "new.txt"]);
    const sized = run([{ type: "sortBy", column: "size" }], again.state);
    expect(names(sized.state)).toEqual(["sub", "big.iso", "new.txt", "old.txt"]);
    const plain = run([{ type: "toggleOrder" }], sized.state);
    expect(names(plain.state)).toEqual(["old.txt", "sub", "big.iso", "new.txt"]);
    expect([
      ...stored(effects),
      ...stored(again.effects),
      ...stored(sized.effects),
      ...stored(plain.effects),
    ]).toEqual(["modified-descending", "modified", "size-descending", "directory"]);
  });

  it("keeps search matches in walk order while the search runs, sorted once it ended", () => {
    const found = [entry("/w/z"), entry("/w/a", "dir"), entry("/w/m")];
    const { state } = run(
      [{ type: "goHome" }, answer(W), search("x"), matches("search-1", found)],
      initialState(),
    );
    expect(names(state)).toEqual(["z", "a", "m"]);
    const done = run([ended("search-1", found)], state).state;
    expect(names(done)).toEqual(["a", "m", "z"]);
    const reversed = run([{ type: "sortBy", column: "name" }], done).state;
    expect(names(reversed)).toEqual(["a", "z", "m"]);
  });

  it("counts the folders on screen once each, in batches, and shows what they hold", () => {
    const many = Array.from({ length: 150 }, (_, index) => `/w/d${index}`);
    const { state, effects } = run([
      { type: "goHome" },
      answer(W),
      { type: "rowsShown", paths: ["/w/sub", ...many] },
      { type: "rowsShown", paths: ["/w/sub", "/w/d3"] },
    ]);
    const counts = effects.filter((effect) => effect.kind === "count");
    expect(counts.map((effect) => effect.paths.length)).toEqual([100, 51]);
    const answered = run(
      [
        {
          type: "counted",
          paths: ["/w/sub", "/w/d0"],
          values: [{ entries: 3, dot_files: 1 }, null],
        },
        { type: "counted", paths: ["/w/d1"], values: null },
      ],
      state,
    ).state;
    expect(itemCount(answered.counts, "/w/sub", false)).toBe(2);
    expect(itemCount(answered.counts, "/w/sub", true)).toBe(3);
    expect(itemCount(answered.counts, "/w/d0", false)).toBeNull();
    expect(itemCount(answered.counts, "/w/d1", false)).toBeNull();
    expect(itemCount(answered.counts, "/w/d2", false)).toBeUndefined();
    // Read again in place, the counts stay and are asked for again; another folder starts over.
    const reread = run(
      [key("reload"), answer(W), { type: "rowsShown", paths: ["/w/sub"] }],
      answered,
    );
    expect(itemCount(reread.state.counts, "/w/sub", false)).toBe(2);
    expect(reread.effects.filter((effect) => effect.kind === "count")).toHaveLength(1);
    const moved = run([{ type: "openDir", path: "/v" }, answer(folder("/v", []))], answered).state;
    expect(moved.counts.size).toBe(0);
    // Folders among search matches are counted too.
    const searched = run(
      [search("d"), { type: "rowsShown", paths: ["/w/found", "/w/sub"] }],
      answered,
    );
    expect(searched.effects.filter((effect) => effect.kind === "count")).toEqual([
      { kind: "count", paths: ["/w/found"] },
    ]);
  });

  it("sums up the folder shown with its free space, and gives way to searches and failures", () => {
    const { state, effects } = run([{ type: "goHome" }, answer(W)]);
    expect(effects.filter((effect) => effect.kind === "space")).toEqual([
      { kind: "space", path: "/w" },
    ]);
    expect(statusLine(state)).toEqual({ text: "1 folder, 3 files (1 hidden)", failure: false });
    const known = run([{ type: "spaceKnown", path: "/w", free: 12_345_678_901 }], state).state;
    expect(statusLine(known).text).toBe("1 folder, 3 files (1 hidden), 12.3 GB free");
    const shown = run([{ type: "toggleDotFiles" }], known).state;
    expect(statusLine(shown).text).toBe("1 folder, 4 files, 12.3 GB free");
    const unreadable = run([{ type: "spaceKnown", path: "/w", free: null }], shown).state;
    expect(statusLine(unreadable).text).toBe("1 folder, 4 files");
    expect(statusLine(run([search("q")], known).state).text).toMatch(/^Searching below \/w/);
    expect(statusLine(initialState())).toEqual({ text: "", failure: false });
  });
});

describe("the parent row and the toolbar", () => {
  it.each([
    ["/home/ann", "/home"],
    ["/home", "/"],
    ["/", null],
  ])("from %s goes up to %s", (path, parent) => {
    const { state } = run([{ type: "openDir", path }, answer(folder(path, []))]);
    const { effects } = run([{ type: "openParent" }], state);
    expect(listings(effects).map((effect) => effect.args.fullPath)).toEqual(parent ? [parent] : []);
    expect(ways(state).up).toBe(parent !== null);
  });

  it("knows where Back and Forward lead, and goes home with Alt+Home", () => {
    expect(ways(initialState())).toEqual({ back: false, forward: false, up: false });
    const { state } = run([...AT_HOME, { type: "openDir", path: "/home/ann/docs" }, answer(DOCS)]);
    expect(ways(state)).toEqual({ back: true, forward: false, up: true });
    const back = run([key("back"), answer(HOME)], state).state;
    expect(ways(back)).toEqual({ back: false, forward: true, up: true });
    const { effects } = run([key("home")], back);
    expect(listings(effects)).toMatchObject([{ cmd: "open_root" }]);
  });
});

describe("a shown folder that is gone", () => {
  const gone = "Error reading directory No such file or directory (os error 2)";
  it("moves up to the nearest folder still there and says so", () => {
    const { state: inside } = run([
      ...AT_HOME,
      { type: "openDir", path: "/home/ann/a/b" },
      answer(folder("/home/ann/a/b", ["x"])),
    ]);
    const { state, effects } = run(
      [
        { type: "folderChanged", path: "/home/ann/a/b" },
        answer(gone, false),
        answer(gone, false),
        answer(HOME),
      ],
      inside,
    );
    expect(listings(effects).map((effect) => effect.args.fullPath)).toEqual([
      "/home/ann/a/b",
      "/home/ann/a",
      "/home/ann",
    ]);
    expect(state.listing.path).toBe("/home/ann");
    expect(names(state)).toEqual(["docs", "notes.txt", "zeta"]);
    expect(statusLine(state).text).toBe("/home/ann/a/b no longer exists: showing /home/ann");
    expect(state.history).toEqual({ paths: ["/home/ann", "/home/ann"], index: 1 });
    expect(sends(effects, "watch_dir").at(-1).args).toEqual({ path: "/home/ann" });
  });

  it("stays and says why when the folder is there but cannot be read", () => {
    const denied = "Error reading directory Permission denied (os error 13)";
    const { state, effects } = run([...AT_HOME, key("reload"), answer(denied, false)]);
    expect(listings(effects)).toHaveLength(2);
    expect(state.listing.path).toBe("/home/ann");
    expect(statusLine(state).text).toBe(
      "Cannot open folder /home/ann: Permission denied (os error 13)",
    );
  });
});

describe("sorting again", () => {
  it("sorts the very same rows when only the order changes, so their name order is reused", () => {
    const { state } = run(
      [{ type: "goHome" }, answer(HOME), { type: "sortBy", column: "size" }],
      initialState(),
    );
    const again = run([{ type: "sortBy", column: "modified" }], state).state;
    expect(again.visible).toBe(state.visible);
    const shown = run([{ type: "toggleDotFiles" }], again).state;
    expect(shown.visible).not.toBe(state.visible);
    expect(names(shown)).toContain(".profile");
  });
});

describe("a large listing", () => {
  // The answer to a listing of `count` entries in the compact form the backend sends for a
  // large folder (one in `folderEvery` a folder, one in twenty-five a dot file, each entry
  // newer than the one before), as the bridge hands
  // it over, with the whole list it shows in `order`.
  function large(path, count, order = FIRST_ORDER, folderEvery = 10) {
    const names = [];
    for (let index = 0; index < count; index++) {
      names.push(`${index % 25 === 0 ? "." : ""}item ${(index * 7919) % count}`);
    }
    const kinds = names
      .map((name, index) => {
        const kind = index % folderEvery === 0 ? "d" : "f";
        return name.startsWith(".") ? kind.toUpperCase() : kind;
      })
      .join("");
    const compact = {
      names,
      kinds,
      parents: [`${path}/`],
      runs: [0, count],
      paths: [],
      sizes: names.map((_, index) => index % 13),
      modified: names.map((_, index) => index),
      types: names.map(() => null),
      type_table: [],
    };
    const value = expandValue("listing", { current_path: path, file_data: compact });
    const whole = orderEntries(visibleEntries(expandRecords(compact), false), order);
    return { value, whole };
  }
  const COUNT = SORTED_WHOLE + 700;
  const paths = (rows) => rows.map((row) => row.full_path);
  // The actions the model asked to be dispatched for the whole list's next step.
  const nextSteps = (effects) =>
    effects
      .filter((effect) => effect.kind === "afterFrame" || effect.kind === "task")
      .map((effect) => effect.action)
      .filter((action) => action.type === "orderFinished");

  it("shows its first rows in their final order, then the whole list, made in steps", () => {
    const { value, whole } = large("/big", COUNT);
    let { state, effects } = run([{ type: "goHome" }, answer(value)], initialState());
    expect(paths(state.entries)).toEqual(paths(whole.slice(0, FIRST_SCREEN_ROWS)));
    expect(state.firstScreen.rows).toBe(whole.length);
    const folders = whole.filter((row) => row.file_type === "dir").length;
    const summary = folderSummaryText({
      folders,
      files: whole.length - folders,
      hidden: COUNT - whole.length,
      free: null,
    });
    expect(statusLine(state).text).toBe(summary);
    expect(effects.filter((effect) => effect.kind === "afterFrame")).toHaveLength(1);

    let steps = 0;
    for (let pending = nextSteps(effects); pending.length > 0; steps++) {
      expect(pending).toHaveLength(1);
      expect(paths(state.entries.slice(0, FIRST_SCREEN_ROWS))).toEqual(
        paths(whole.slice(0, FIRST_SCREEN_ROWS)),
      );
      ({ state, effects } = run(pending, state));
      pending = nextSteps(effects);
    }
    expect(steps).toBeGreaterThan(1);
    expect(state.firstScreen).toBeNull();
    expect(paths(state.entries)).toEqual(paths(whole));
    expect(statusLine(state).text).toBe(summary);
  });

  it("is not overwritten by the whole list of a listing shown before it", () => {
    const first = large("/big", COUNT);
    const second = large("/other", COUNT + 1);
    const shown = run([{ type: "goHome" }, answer(first.value)], initialState());
    const [stale] = nextSteps(shown.effects);
    const next = run([{ type: "openDir", path: "/other" }, answer(second.value)], shown.state);
    const [fresh] = nextSteps(next.effects);

    const after = run([stale, stale], next.state);
    expect(after.state).toBe(next.state);
    expect(nextSteps(after.effects)).toEqual([]);

    let { state, effects } = run([fresh], next.state);
    for (let pending = nextSteps(effects); pending.length > 0; pending = nextSteps(effects)) {
      ({ state, effects } = run([...pending, stale], state));
    }
    expect(state.listing.path).toBe("/other");
    expect(paths(state.entries)).toEqual(paths(second.whole));
  });

  it("is put in order whole at once for anything that looks beyond its first rows", () => {
    const descending = { column: "name", descending: true };
    const { value, whole } = large("/big", COUNT, descending);
    const shown = run([{ type: "goHome" }, answer(value)], initialState(descending));
    expect(shown.state.entries).toHaveLength(FIRST_SCREEN_ROWS);

    const { state, effects } = run([key("last")], shown.state);
    expect(state.firstScreen).toBeNull();
    expect(paths(state.entries)).toEqual(paths(whole));
    expect(ringIndex(state.entries, state.focus)).toBe(whole.length - 1);
    expect(nextSteps(effects)).toEqual([]);
    // The step asked for before finds nothing left to do.
    const [step] = nextSteps(shown.effects);
    expect(run([step], state).state).toBe(state);
  });

  it("names the first row focused, so the view's focusing it changes nothing more", () => {
    const { value, whole } = large("/big", COUNT);
    const { state } = run([{ type: "goHome" }, answer(value)], initialState());
    expect(state.focus.path).toBe(whole[0].full_path);
    expect(run([{ type: "focusRow", index: 0 }], state).state).toBe(state);
  });

  it("shows the first rows of another order chosen meanwhile, then that whole list", () => {
    const { value } = large("/big", COUNT);
    const { whole } = large("/big", COUNT, { column: "size", descending: true });
    const shown = run([{ type: "goHome" }, answer(value)], initialState());
    // Folders stay first, in name order: the focused first row stays the first one.
    let { state, effects } = run([{ type: "sortBy", column: "size" }], shown.state);
    expect(state.firstScreen).not.toBeNull();
    expect(paths(state.entries)).toEqual(paths(whole.slice(0, FIRST_SCREEN_ROWS)));
    // The steps of the name order asked for before now make the list in the new order.
    for (let pending = nextSteps([...shown.effects, ...effects]); pending.length > 0;) {
      ({ state, effects } = run(pending.slice(0, 1), state));
      pending = nextSteps(effects);
    }
    expect(state.firstScreen).toBeNull();
    expect(paths(state.entries)).toEqual(paths(whole));
  });

  it("keeps the ring off the first rows of another order when its row is not among them", () => {
    // One row in three a folder, each newer than the one before: the first folder by name,
    // focused, is the oldest, the last of the folders newest first.
    const { value } = large("/big", COUNT, FIRST_ORDER, 3);
    const newest = { column: "modified", descending: true };
    const { whole } = large("/big", COUNT, newest, 3);
    const shown = run([{ type: "goHome" }, answer(value)], initialState());
    const focused = shown.state.focus.path;
    let { state, effects } = run([{ type: "sortBy", column: "modified" }], shown.state);
    expect(paths(state.entries)).toEqual(paths(whole.slice(0, FIRST_SCREEN_ROWS)));
    expect(ringIndex(state.entries, state.focus)).toBe(FIRST_SCREEN_ROWS - 1);
    for (let pending = nextSteps(effects); pending.length > 0; pending = nextSteps(effects)) {
      ({ state, effects } = run(pending, state));
    }
    expect(paths(state.entries)).toEqual(paths(whole));
    expect(state.entries[ringIndex(state.entries, state.focus)].full_path).toBe(focused);
    expect(ringIndex(state.entries, state.focus)).toBeGreaterThan(FIRST_SCREEN_ROWS);
  });

  it("is sorted whole at once when the focus is on a row beyond its first rows", () => {
    const { value, whole } = large("/big", COUNT);
    const focused = whole[whole.length - 3].full_path;
    const { state } = run(
      [{ type: "goHome" }, answer({ ...value, focus: focused })],
      initialState(),
    );
    expect(state.firstScreen).toBeNull();
    expect(state.entries[ringIndex(state.entries, state.focus)].full_path).toBe(focused);
  });
});
