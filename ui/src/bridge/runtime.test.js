// The page runtime against a page of its own: a fake global object whose "ipc" channel records
// the posted texts, whose tasks and timers run when the test says, and whose clock it sets.
import { describe, expect, it, vi } from "vitest";
import {
  COMPACT_RECORDS,
  ENTRY_FUNCTION,
  expandRecords,
  expandValue,
  installRuntime,
} from "./runtime.js";

const CONFIG = {
  runtime: "3c2b1a09-8f7e-4d6c-9b5a-4e3d2c1b0a9f",
  listeners: "4f0b2c9e-8a51-4d3e-9b7a-0c1d2e3f4a5b",
  dispatcher: "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d",
  firstCall: "",
  pieceTaken: "__received",
  pageLoaded: "__initialized",
};

function makePage({ loading = true, ...config } = {}) {
  const posted = [];
  const tasks = [];
  const timers = [];
  const microtasks = [];
  let onLoaded = null;
  let random = 1000;
  const page = {
    clock: 0,
    webkit: { messageHandlers: { ipc: { postMessage: (text) => posted.push(text) } } },
    crypto: {
      getRandomValues: (array) => array.map(() => (random += 1)),
    },
    performance: {
      now: () => page.clock,
      marks: [],
      mark: (name) => page.performance.marks.push([name, page.clock]),
      clearMarks: (name) => {
        page.performance.marks = page.performance.marks.filter(([each]) => each !== name);
      },
    },
    setTimeout: (task, wait) => timers.push([page.clock + wait, task]),
    queueMicrotask: (task) => microtasks.push(task),
    MessageChannel: class {
      constructor() {
        const port1 = { onmessage: null };
        this.port1 = port1;
        this.port2 = { postMessage: (data) => tasks.push(() => port1.onmessage({ data })) };
      }
    },
    location: { href: "tarnwick://localhost/index.html" },
    document: {
      readyState: loading ? "loading" : "complete",
      addEventListener: (name, handler) => {
        if (name === "DOMContentLoaded") onLoaded = handler;
      },
    },
    console: { warn: vi.fn() },
  };
  const runtime = installRuntime(page, { ...CONFIG, ...config });
  const runMicrotasks = () => {
    while (microtasks.length > 0) microtasks.shift()();
  };
  return {
    page,
    runtime,
    sent: () => posted.map((text) => JSON.parse(text)),
    posted,
    loaded: () => onLoaded(),
    /** Runs the queued tasks, each followed by its microtasks, as the page's loop would. */
    runTasks() {
      runMicrotasks();
      while (tasks.length > 0) {
        tasks.shift()();
        runMicrotasks();
      }
    },
    /** Moves the clock on by `ms`, running the timers then due. */
    advance(ms) {
      page.clock += ms;
      for (const timer of timers.splice(0)) {
        if (timer[0] <= page.clock) {
          timer[1]();
          runMicrotasks();
        } else {
          timers.push(timer);
        }
      }
    },
    /** A persistent callback "_<id>" recording what it receives into `seen`, as `listen` makes. */
    callback(id, record) {
      page["_" + id] = record;
    },
  };
}

// Records in the compact form, as the backend writes them: every name under one parent.
// The details every record made by compact() carries.
const DETAILS = { size: 1, modified: 0, type: null };

function compact(names, parent = "/t/") {
  return {
    names,
    kinds: names.map((name) => (name.startsWith(".") ? "F" : "f")).join(""),
    parents: [parent],
    runs: names.length > 0 ? [0, names.length] : [],
    paths: [],
    sizes: names.map(() => 1),
    modified: names.map(() => 0),
    types: names.map(() => null),
    type_table: [],
  };
}

describe("the entry function", () => {
  it("posts JSON with Maps as plain objects and cannot be replaced", () => {
    const { page, sent } = makePage();
    page[ENTRY_FUNCTION]({
      cmd: "open_dir",
      callback: 1,
      error: 2,
      fullPath: "/tmp",
      extra: new Map([["a", new Map([["c", true]])]]),
    });
    expect(sent()).toEqual([
      { cmd: "open_dir", callback: 1, error: 2, fullPath: "/tmp", extra: { a: { c: true } } },
    ]);
    expect(() => {
      "use strict";
      page[ENTRY_FUNCTION] = null;
    }).toThrow(TypeError);
    expect(typeof page[ENTRY_FUNCTION]).toBe("function");
  });

  it("sends the first call at start and answers the page's own first call with its answer", () => {
    const cases = [
      { order: "answer first", settled: "callback", answerFirst: true },
      { order: "call first", settled: "callback", answerFirst: false },
      { order: "refused", settled: "error", answerFirst: true },
    ];
    for (const { order, settled, answerFirst } of cases) {
      const { page, runtime, sent } = makePage({ firstCall: "open_root" });
      const [early] = sent();
      expect(early).toEqual({ cmd: "open_root", callback: early.callback, error: early.error });
      const answer = () => runtime.answer(early[settled], { a: 1 });
      const seen = [];
      page._1 = (value) => seen.push(["resolved", value]);
      page._2 = (value) => seen.push(["rejected", value]);
      if (answerFirst) answer();
      page[ENTRY_FUNCTION]({ cmd: "open_root", callback: 1, error: 2 });
      if (!answerFirst) answer();
      expect(seen, order).toEqual([[settled === "callback" ? "resolved" : "rejected", { a: 1 }]]);
      // Both early callbacks are gone; later calls, and calls with arguments, go out as always.
      expect(
        Object.hasOwn(page, "_" + early.callback) || Object.hasOwn(page, "_" + early.error),
      ).toBe(false);
      page[ENTRY_FUNCTION]({ cmd: "open_root", callback: 3, error: 4 });
      page[ENTRY_FUNCTION]({ cmd: "open_dir", callback: 5, error: 6, fullPath: "/" });
      expect(
        sent().map(({ cmd }) => cmd),
        order,
      ).toEqual(["open_root", "open_root", "open_dir"]);
    }
  });

  it("sends nothing at start without a first call", () => {
    expect(makePage().sent()).toEqual([]);
  });
});

describe("the page-load notice", () => {
  it("is posted once the document has loaded", () => {
    const { sent, loaded } = makePage();
    expect(sent()).toEqual([]);
    loaded();
    expect(sent()).toEqual([
      { cmd: "__initialized", callback: 0, error: 0, url: "tarnwick://localhost/index.html" },
    ]);
  });

  it("is posted at once into a document already loaded", () => {
    expect(
      makePage({ loading: false })
        .sent()
        .map(({ cmd }) => cmd),
    ).toEqual(["__initialized"]);
  });
});

describe("answer", () => {
  it("calls the callback with the value, a compact one expanded, a listing's other members kept", () => {
    const { page, runtime } = makePage();
    const seen = [];
    page._7 = (value) => seen.push(value);
    runtime.answer(7, [1, 2]);
    runtime.answer(
      7,
      { current_path: "/t", file_data: compact(["a", ".b"], "/t/"), focus: "a" },
      "listing",
    );
    runtime.answer(7, compact(["c"]), "records");
    expect(seen).toEqual([
      [1, 2],
      {
        current_path: "/t",
        file_data: [
          { name: "a", full_path: "/t/a", file_type: "file", is_dot_file: false, ...DETAILS },
          { name: ".b", full_path: "/t/.b", file_type: "file", is_dot_file: true, ...DETAILS },
        ],
        focus: "a",
      },
      [{ name: "c", full_path: "/t/c", file_type: "file", is_dot_file: false, ...DETAILS }],
    ]);
  });

  it("marks the receipt of a listing, the start of its way to the screen, once", () => {
    const { page, runtime } = makePage();
    page._7 = () => {};
    runtime.answer(7, [1]);
    expect(page.performance.marks).toEqual([]);
    page.clock = 5;
    runtime.answer(7, { current_path: "/t", file_data: compact(["a"], "/t/") }, "listing");
    page.clock = 9;
    runtime.answer(7, { current_path: "/t", file_data: compact(["b"], "/t/") }, "listing");
    expect(page.performance.marks).toEqual([["listing-answer", 9]]);
  });

  it("only warns when the callback is gone", () => {
    const { page, runtime } = makePage();
    runtime.answer(99, [1]);
    expect(page.console.warn).toHaveBeenCalledWith(
      "no callback with id 99 exists; the page was probably reloaded while its command was still running",
    );
  });
});

describe("expandValue", () => {
  it("expands a listing's records once, when first read, and keeps their compact form", () => {
    const records = compact(["a", ".b"], "/t/");
    const listing = expandValue("listing", { current_path: "/t", file_data: records });
    expect(Object.keys(listing)).toEqual(["current_path", "file_data"]);
    expect(listing[COMPACT_RECORDS]).toBe(records);
    const expanded = listing.file_data;
    expect(expanded).toEqual(expandRecords(records));
    expect(listing.file_data).toBe(expanded);
    expect(JSON.parse(JSON.stringify(listing))).toEqual({
      current_path: "/t",
      file_data: expandRecords(records),
    });
  });
});

describe("expandRecords", () => {
  it("expands kinds, dot files, runs under several parents, paths spelled out, details and links", () => {
    const records = expandRecords({
      names: ["a", ".d", "x", "odd"],
      kinds: "fDud",
      parents: ["/one/", "/two/"],
      runs: [0, 2, 1, 2],
      paths: [3, "/elsewhere/odd"],
      bytes: [2, "L3R3by94/w=="],
      links: [1, 2],
      sizes: [5, 4096, null, 0],
      modified: [-1000, 0, null, 1700000000000],
      types: [0, 1, null, 1],
      type_table: [
        ["text/plain", "Plain text document", "text"],
        ["inode/directory", "Folder", "folder"],
      ],
    });
    const text = { mime: "text/plain", description: "Plain text document", kind: "text" };
    const folder = { mime: "inode/directory", description: "Folder", kind: "folder" };
    expect(records).toEqual([
      {
        name: "a",
        full_path: "/one/a",
        file_type: "file",
        is_dot_file: false,
        size: 5,
        modified: -1000,
        type: text,
      },
      {
        name: ".d",
        full_path: "/one/.d",
        file_type: "dir",
        is_dot_file: true,
        size: 4096,
        modified: 0,
        type: folder,
        link: true,
      },
      {
        name: "x",
        full_path: "/two/x",
        file_type: "unknown",
        is_dot_file: false,
        full_path_bytes: "L3R3by94/w==",
        size: null,
        modified: null,
        type: null,
        link: true,
      },
      {
        name: "odd",
        full_path: "/elsewhere/odd",
        file_type: "dir",
        is_dot_file: false,
        size: 0,
        modified: 1700000000000,
        type: folder,
      },
    ]);
    // Members in the order of a record written whole, and one object per type.
    expect(Object.keys(records[2])).toEqual([
      "name",
      "full_path",
      "file_type",
      "is_dot_file",
      "full_path_bytes",
      "size",
      "modified",
      "type",
      "link",
    ]);
    expect(records[1].type).toBe(records[3].type);
  });
});

describe("listeners and events", () => {
  it("calls every listener, the later one first, each with its own id", () => {
    const { page, runtime } = makePage();
    const seen = [];
    page._100 = (event) => seen.push(["first", event.id, event.event, event.payload]);
    page._200 = (event) => seen.push(["second", event.id, event.event, event.payload]);
    runtime.listen("incoming-data", null, 1, 100);
    runtime.listen("incoming-data", null, 2, 200);
    runtime.event("incoming-data", null, { data: [1], done: false });
    runtime.event("other", null, null);
    expect(seen).toEqual([
      ["second", 2, "incoming-data", { data: [1], done: false }],
      ["first", 1, "incoming-data", { data: [1], done: false }],
    ]);
    const table = page[CONFIG.listeners];
    expect(Object.getPrototypeOf(table)).toBe(null);
    expect(Object.keys(page)).not.toContain(CONFIG.listeners);
  });

  it("selects listeners by label unless either side is null", () => {
    const { page, runtime } = makePage();
    const seen = [];
    page._1 = (event) => seen.push("any:" + event.windowLabel);
    page._2 = (event) => seen.push("main:" + event.windowLabel);
    page._3 = (event) => seen.push("other:" + event.windowLabel);
    runtime.listen("e", null, 11, 1);
    runtime.listen("e", "main", 12, 2);
    runtime.listen("e", "other", 13, 3);
    runtime.event("e", "main", 0);
    runtime.event("e", null, 0);
    expect(seen).toEqual(["main:main", "any:main", "other:null", "main:null", "any:null"]);
  });

  it("unlisten removes only the named listener and keeps its callback", () => {
    const { page, runtime } = makePage();
    const seen = [];
    page._1 = () => seen.push("one");
    page._2 = () => seen.push("two");
    runtime.unlisten("e", 5); // nothing to remove yet
    runtime.listen("e", null, 11, 1);
    runtime.listen("e", null, 12, 2);
    runtime.unlisten("e", 999);
    runtime.unlisten("e", 12);
    runtime.event("e", null, 0);
    expect([seen, typeof page._2]).toEqual([["one"], "function"]);
  });

  it("keeps event names that look like object keys as plain entries", () => {
    const { page, runtime } = makePage();
    const seen = [];
    page._1 = (event) => seen.push(event.event);
    runtime.listen("__proto__", null, 1, 1);
    runtime.listen("constructor", null, 2, 1);
    for (const name of ["__proto__", "constructor", "toString"]) runtime.event(name, null, 0);
    expect(seen).toEqual(["__proto__", "constructor"]);
  });

  it("drops events before the first listener", () => {
    const { runtime } = makePage();
    expect(() => runtime.event("e", null, 0)).not.toThrow();
  });

  it("hands the dispatcher's deliveries to the listeners as the runtime's own", () => {
    const { page, runtime } = makePage();
    const seen = [];
    page._1 = (event) => seen.push(event.payload);
    runtime.listen("e", null, 1, 1);
    page[CONFIG.dispatcher]({ event: "e", windowLabel: null, payload: "direct" });
    expect(seen).toEqual(["direct"]);
    expect(Object.isFrozen(runtime)).toBe(true);
    expect(page[CONFIG.runtime]).toBe(runtime);
  });
});

describe("streams", () => {
  // Listener 11 calling _1, recording the payload's length, first and last name and whether
  // the search is done.
  function streamPage() {
    const page = makePage();
    const seen = [];
    page.callback(1, (event) =>
      seen.push([
        event.payload.data.length,
        event.payload.data[0]?.name,
        event.payload.data.at(-1)?.name,
        event.payload.done,
      ]),
    );
    page.runtime.listen("incoming-data", null, 11, 1);
    const piece = (id, number, names, last = false, members) =>
      page.runtime.piece(
        "incoming-data",
        null,
        members === undefined ? { id, piece: number, last } : { id, piece: number, last, members },
        compact(names),
        "records",
      );
    return { ...page, seen, piece };
  }

  it("joins pieces in order, merges those before the update runs and acknowledges each at once", () => {
    const { seen, piece, runTasks, advance, sent } = streamPage();
    piece(1, 0, ["a"]);
    // Taken at once: the next piece can come while the update waits for its turn.
    expect([seen, sent().map(({ piece }) => piece)]).toEqual([[], [0]]);
    runTasks();
    expect(seen).toEqual([[1, "a", "a", false]]);
    piece(1, 1, ["b", "c"]);
    piece(1, 2, ["d"]);
    runTasks();
    // The next update comes a tenth of a second after the one before.
    expect(seen).toHaveLength(1);
    advance(100);
    expect(seen.slice(1)).toEqual([[4, "a", "d", false]]);
    expect(sent()).toEqual(
      [0, 1, 2].map((number) => ({
        cmd: "__received",
        callback: 0,
        error: 0,
        stream: 1,
        piece: number,
      })),
    );
    piece(1, 3, [], true);
    expect(seen.slice(2)).toEqual([[4, "a", "d", true]]);
  });

  it.each([
    ["as long as that update took", 140, 140],
    ["at least a tenth of a second after a quick one", 10, 100],
  ])("waits after an update %s", (_, cost, wait) => {
    const page = makePage();
    const seen = [];
    page.callback(1, (event) => {
      seen.push(event.payload.data.length);
      page.page.clock += cost;
    });
    page.runtime.listen("incoming-data", null, 11, 1);
    const piece = (number, names, last = false) =>
      page.runtime.piece(
        "incoming-data",
        null,
        { id: 1, piece: number, last },
        compact(names),
        "records",
      );
    piece(0, ["a"]);
    page.runTasks();
    expect([seen, page.page.clock]).toEqual([[1], cost]);
    piece(1, ["b"]);
    page.runTasks();
    piece(2, ["c"]);
    page.runTasks();
    page.advance(wait - 1);
    expect(seen).toEqual([1]);
    page.advance(1);
    expect(seen).toEqual([1, 3]);
    piece(3, ["d"], true);
    expect([seen, page.sent().length]).toEqual([[1, 3, 4, 4], 3]);
  });

  it("builds one list per stream when streams interleave", () => {
    const { seen, piece, runTasks, advance } = streamPage();
    piece(1, 0, ["a0", "a1"]);
    piece(2, 0, ["b0"]);
    runTasks();
    piece(2, 1, ["b1", "b2"]);
    piece(1, 1, ["a2"]);
    advance(100);
    piece(1, 2, ["a3"], true);
    piece(2, 2, ["b3"], true);
    expect(seen).toEqual([
      [2, "a0", "a1", false],
      [1, "b0", "b0", false],
      [3, "b0", "b2", false],
      [3, "a0", "a2", false],
      [4, "a0", "a3", false],
      [4, "a0", "a3", true],
      [4, "b0", "b3", false],
      [4, "b0", "b3", true],
    ]);
  });

  it("puts a stream's members after data and done in every payload", () => {
    const page = makePage();
    const seen = [];
    page.callback(1, (event) =>
      seen.push([Object.keys(event.payload).join(), event.payload.searchId, event.payload.done]),
    );
    page.runtime.listen("incoming-data", null, 11, 1);
    const piece = (place, names) =>
      page.runtime.piece("incoming-data", null, place, compact(names), "records");
    piece({ id: 1, piece: 0, last: false, members: { searchId: "s-1" } }, ["a"]);
    piece({ id: 2, piece: 0, last: false }, ["b"]);
    page.runTasks();
    piece({ id: 1, piece: 1, last: true }, ["c"]);
    piece({ id: 2, piece: 1, last: true }, []);
    expect(seen).toEqual([
      ["data,done,searchId", "s-1", false],
      ["data,done", undefined, false],
      ["data,done,searchId", "s-1", false],
      ["data,done,searchId", "s-1", true],
      ["data,done", undefined, true],
    ]);
  });

  it("gives a listener added mid-stream the whole list at the next update", () => {
    const { page, runtime, seen, piece, runTasks } = streamPage();
    piece(1, 0, ["a", "b"]);
    runTasks();
    page._2 = (event) => seen.push(["two", event.payload.data.length, event.payload.done]);
    runtime.listen("incoming-data", null, 12, 2);
    piece(1, 1, ["c"]);
    runTasks();
    piece(1, 2, [], true);
    expect(seen.map((row) => (row[0] === "two" ? row : ["one", row[0], row[3]]))).toEqual([
      ["one", 2, false],
      ["two", 3, false],
      ["one", 3, false],
      ["two", 3, true],
      ["one", 3, true],
    ]);
  });

  it("grows one array at its end for every update and the end, keeping what it held", () => {
    const page = makePage();
    const lists = [];
    page.callback(1, (event) =>
      lists.push([event.payload.done, event.payload.data, event.payload.data.length]),
    );
    page.runtime.listen("incoming-data", null, 11, 1);
    const piece = (number, names, last = false) =>
      page.runtime.piece(
        "incoming-data",
        null,
        { id: 1, piece: number, last },
        compact(names),
        "records",
      );
    piece(0, ["a", "b"]);
    page.runTasks();
    const first = lists[0][1][0];
    // The last piece comes before the update of the one before it has run: one update for both.
    piece(1, ["c"]);
    piece(2, ["d"], true);
    page.runTasks();
    expect(lists.map(([done, , length]) => [done, length])).toEqual([
      [false, 2],
      [false, 4],
      [true, 4],
    ]);
    expect(lists[1][1]).toBe(lists[0][1]);
    expect(lists[2][1]).toBe(lists[0][1]);
    expect(lists[0][1][0]).toBe(first);
    expect(lists[0][1].map((record) => record.name)).toEqual(["a", "b", "c", "d"]);
  });

  it("only says a stream without records is done, acknowledging nothing", () => {
    const { seen, piece, runTasks, sent } = streamPage();
    piece(1, 0, [], true);
    runTasks();
    expect([seen, sent()]).toEqual([[[0, undefined, undefined, true]], []]);
  });

  it("ignores a stream that began before the page loaded", () => {
    const { seen, piece, runTasks, sent } = streamPage();
    piece(1, 1, ["a", "b"]);
    runTasks();
    piece(1, 2, [], true);
    runTasks();
    expect([seen, sent()]).toEqual([[], []]);
  });
});
