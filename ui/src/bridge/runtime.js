// The page's half of the bridge, which the backend puts into every page before the page's own
// scripts: the entry function through which the page posts its calls, the early first call,
// answer delivery, the listener table and the event dispatcher, the joining of stream pieces
// with their acknowledgements, the expansion of the compact records form, and the page-load
// notice. The backend reaches it only through one-line calls of the runtime object's methods
// with JSON arguments (`window[runtime].answer(7, {...})`); this run's random names and the
// reserved command names come in as data (`installRuntime`'s `config`).

/** The page-global name of the entry function through which the page posts its call messages. */
export const ENTRY_FUNCTION = "__TARNWICK_IPC__";

/**
 * What the backend hands `installRuntime`.
 * @typedef {object} RuntimeConfig
 * @property {string} runtime the page-global name of the runtime object (a UUID)
 * @property {string} listeners the page-global name of the listener table (a UUID)
 * @property {string} dispatcher the page-global name of the event dispatcher (a UUID)
 * @property {string} firstCall the command sent at document start, or "" for none
 * @property {string} pieceTaken the command that reports a stream piece taken
 * @property {string} pageLoaded the command that announces the loaded page
 */

// The least time between two updates of a stream: each update is drawn, and a list growing by
// a million matches is drawn at most about ten times a second rather than with every piece.
const MIN_UPDATE_GAP_MS = 100;

// The compact form's kind letters as character codes; upper case marks a dot file.
const FILE = 102; // "f"
const DIR = 100; // "d"
const LOWER_CASE = 97; // "a"

/**
 * Expands records in their compact form: names, one kind letter each, and full paths as runs
 * of records under one parent, `runs` holding (parent index, count) pairs, with the paths that
 * are not parent + name spelled out in `paths` as (record index, path) pairs, the real paths
 * of records whose path is not valid UTF-8 in `bytes` as (record index, base64) pairs, the
 * details: `sizes`, `modified` and `types`, an index into `type_table` ([mime, description,
 * kind] each), every type becoming one object shared by its rows, and the indexes of the
 * records that are symbolic links in `links`. Members keep the order of a record written whole.
 * @param {{ names: string[], kinds: string, parents: string[], runs: number[], paths: any[], bytes?: any[], links?: number[], sizes: (number|null)[], modified: (number|null)[], types: (number|null)[], type_table: string[][] }} compact
 * @returns {import("./ipc.js").FileData[]}
 */
export function expandRecords({
  names,
  kinds,
  parents,
  runs,
  paths,
  bytes = [],
  links = [],
  sizes,
  modified,
  types,
  type_table,
}) {
  const table = type_table.map(([mime, description, kind]) => ({ mime, description, kind }));
  const realPaths = new Map();
  for (let i = 0; i < bytes.length; i += 2) realPaths.set(bytes[i], bytes[i + 1]);
  // Made at its full length and filled in order: a million records come in about a fifth less
  // time than by pushing them one by one.
  const records = new Array(names.length);
  let at = 0;
  for (let run = 0; run < runs.length; run += 2) {
    const parent = parents[runs[run]];
    for (const end = at + runs[run + 1]; at < end; at++) {
      const name = names[at];
      const kind = kinds.charCodeAt(at);
      const lower = kind | 32;
      const type = types[at];
      const file_type = lower === FILE ? "file" : lower === DIR ? "dir" : "unknown";
      const is_dot_file = kind < LOWER_CASE;
      const full_path = parent + name;
      records[at] =
        realPaths.size !== 0 && realPaths.has(at)
          ? {
              name,
              full_path,
              file_type,
              is_dot_file,
              full_path_bytes: realPaths.get(at),
              size: sizes[at],
              modified: modified[at],
              type: type === null ? null : table[type],
            }
          : {
              name,
              full_path,
              file_type,
              is_dot_file,
              size: sizes[at],
              modified: modified[at],
              type: type === null ? null : table[type],
            };
    }
  }
  records.length = at;
  for (let i = 0; i < paths.length; i += 2) records[paths[i]].full_path = paths[i + 1];
  for (const at of links) records[at].link = true;
  return records;
}

/** The member of an expanded listing that keeps its records' compact form, not enumerable. */
export const COMPACT_RECORDS = "compact_file_data";

/**
 * Expands a value in a compact form: "listing" (an open_dir answer whose file_data is compact,
 * its other members kept as they are) or "records" (a compact list of records). A listing's
 * records are expanded when its file_data is first read, once; until then the page can work
 * on their compact form, kept under `COMPACT_RECORDS`.
 * @param {"listing" | "records"} form
 * @param {any} value
 */
export function expandValue(form, value) {
  if (form !== "listing") return expandRecords(value);
  const compact = value.file_data;
  let records = null;
  const listing = { ...value };
  Object.defineProperty(listing, "file_data", {
    get: () => (records ??= expandRecords(compact)),
    enumerable: true,
    configurable: true,
  });
  Object.defineProperty(listing, COMPACT_RECORDS, { value: compact });
  return listing;
}

/**
 * Returns a function that runs each task given to it as a task of its own in `window`, in order,
 * at once after what is already waiting: unlike a timer's, a message's task is not held back by
 * the browser's clamping of nested timers.
 * @param {Window & typeof globalThis} window
 * @returns {(task: () => void) => void}
 */
export function taskRunner(window) {
  const tasks = [];
  let channel = null;
  return (task) => {
    if (channel === null) {
      channel = new window.MessageChannel();
      channel.port1.onmessage = () => tasks.shift()();
    }
    tasks.push(task);
    channel.port2.postMessage(null);
  };
}

/**
 * Installs the runtime into `window` and returns the runtime object.
 * @param {Window & typeof globalThis} window
 * @param {RuntimeConfig} config
 */
export function installRuntime(window, config) {
  const define = (target, name, value) =>
    Object.defineProperty(target, name, {
      value,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  const channel = window.webkit.messageHandlers.ipc;
  const asPlainValue = (key, value) => (value instanceof Map ? Object.fromEntries(value) : value);
  const post = (message) => channel.postMessage(JSON.stringify(message, asPlainValue));
  const hasOwn = (object, name) => Object.prototype.hasOwnProperty.call(object, name);

  // The page's first call, asked for now rather than once the page's code has loaded; the
  // page's own first call of that command, without arguments, sends nothing and gets its answer.
  const early =
    config.firstCall === "" ? null : { cmd: config.firstCall, answer: null, call: null };
  const answerEarly = () => {
    if (early.answer === null || early.call === null) return;
    const [settled, value] = early.answer;
    const callback =
      window["_" + (settled === "resolved" ? early.call.callback : early.call.error)];
    if (typeof callback === "function") callback(value);
  };
  if (early !== null) {
    const [callback, error] = window.crypto.getRandomValues(new Uint32Array(2));
    const settle = (settled) => (value) => {
      delete window["_" + callback];
      delete window["_" + error];
      early.answer = [settled, value];
      answerEarly();
    };
    Object.defineProperty(window, "_" + callback, {
      value: settle("resolved"),
      configurable: true,
    });
    Object.defineProperty(window, "_" + error, { value: settle("rejected"), configurable: true });
    post({ cmd: early.cmd, callback, error });
  }
  define(window, ENTRY_FUNCTION, (message) => {
    if (
      early !== null &&
      early.call === null &&
      message.cmd === early.cmd &&
      Object.keys(message).length === 3
    ) {
      early.call = message;
      answerEarly();
    } else {
      post(message);
    }
  });

  // Hands the delivered object to every listener of its event whose label matches, the most
  // recently registered first, each seeing its own identifier in `id`.
  const deliver = (event) => {
    const table = window[config.listeners];
    const listeners = (table && table[event.event]) || [];
    for (let i = listeners.length - 1; i >= 0; i--) {
      const listener = listeners[i];
      if (
        listener.windowLabel === null ||
        event.windowLabel === null ||
        listener.windowLabel === event.windowLabel
      ) {
        event.id = listener.id;
        listener.handler(event);
      }
    }
  };

  // Runs each task given here as a task of its own, after the scripts already queued.
  const later = taskRunner(window);

  // The pieces of each stream are joined, in order, into one list. The backend is told that a
  // piece was taken as soon as it is, and sends the next one only then: the next piece is on
  // its way while the page draws, and no more than one waits in front of the page. Each piece
  // is a task of its own, so timers, input and drawing still get their turn between pieces.
  // An update hands the listeners {data, done: false}, data being the stream's one list: every
  // record so far, in order. Each update hands on the same array, grown at its end by the
  // records that came since, so an update costs the records it adds, not the records before
  // them; nothing in the array is ever changed or moved, and a listener that keeps it reads the
  // records it was handed as the array's first `length` at that time (treat it as read-only).
  // Updates run as tasks, pieces that arrive before one runs are merged into it, and an update
  // waits, after the one before it, as long as that one took (with the listeners' own
  // rendering), and at least MIN_UPDATE_GAP_MS. The last piece is handed on at once, followed
  // by {data: the same array, done: true}. Members that the first piece carries follow data
  // and done in every payload of the stream. A finished stream is forgotten whole.
  const streams = new Map();
  const payload = (stream, done) =>
    stream.members === null
      ? { data: stream.data, done }
      : { data: stream.data, done, ...stream.members };
  const update = (id) => {
    const stream = streams.get(id);
    if (stream === undefined) return;
    stream.scheduled = false;
    const { event, windowLabel } = stream;
    if (stream.pending.length > 0) {
      const started = window.performance.now();
      const { data } = stream;
      for (const records of stream.pending) {
        for (let i = 0; i < records.length; i++) data.push(records[i]);
      }
      stream.pending = [];
      deliver({ event, windowLabel, payload: payload(stream, false) });
      // Listeners render in microtasks queued meanwhile; this one runs after them.
      window.queueMicrotask(() => {
        stream.ended = window.performance.now();
        stream.cost = stream.ended - started;
      });
    }
    if (stream.done) {
      streams.delete(id);
      deliver({ event, windowLabel, payload: payload(stream, true) });
    }
  };
  const updateLater = (id, stream) => {
    // The first update goes at once: the first matches are on screen as soon as they can be.
    const wait =
      stream.ended === null
        ? 0
        : stream.ended + Math.max(stream.cost, MIN_UPDATE_GAP_MS) - window.performance.now();
    if (wait > 0) {
      window.setTimeout(() => update(id), wait);
    } else {
      later(() => update(id));
    }
  };
  const receive = (event) => {
    const { id, piece, last, members = null } = event.stream;
    let stream = streams.get(id);
    if (stream === undefined) {
      // A page loaded after a stream began never sees it whole.
      if (piece !== 0) return;
      stream = {
        event: event.event,
        windowLabel: event.windowLabel,
        members,
        pending: [],
        data: [],
        done: false,
        scheduled: false,
        ended: null,
        cost: 0,
      };
      streams.set(id, stream);
    }
    if (event.payload.length > 0) stream.pending.push(event.payload);
    if (last) {
      stream.done = true;
      update(id);
      return;
    }
    if (!stream.scheduled) {
      stream.scheduled = true;
      updateLater(id, stream);
    }
    post({ cmd: config.pieceTaken, callback: 0, error: 0, stream: id, piece });
  };
  const dispatch = (event) => (event.stream ? receive(event) : deliver(event));
  define(window, config.dispatcher, dispatch);

  const runtime = Object.freeze({
    /**
     * Calls the page's callback "_<id>" with `value`, expanded first when `form` names a
     * compact form (a listing's receipt is marked "listing-answer" in the performance
     * timeline first); warns on the console when the callback is gone (the page was reloaded
     * while its command was still running).
     */
    answer(id, value, form) {
      const name = "_" + id;
      if (form === "listing") {
        // The page times a listing's way to the screen from here (see drawTiming.js).
        window.performance.clearMarks("listing-answer");
        window.performance.mark("listing-answer");
      }
      if (hasOwn(window, name)) {
        window[name](form === undefined ? value : expandValue(form, value));
      } else {
        window.console.warn(
          `no callback with id ${id} exists; the page was probably reloaded while its command was still running`,
        );
      }
    },
    /** Hands the event `event` with `payload` to the dispatcher; `windowLabel` is null for all. */
    event(event, windowLabel, payload) {
      dispatch({ event, windowLabel, payload });
    },
    /**
     * Hands one piece of a stream, a compact list of records, to the dispatcher; `place` is
     * {id, piece, last} with `members` on the first piece when the stream has them.
     */
    piece(event, windowLabel, place, records) {
      dispatch({ event, windowLabel, payload: expandValue("records", records), stream: place });
    },
    /**
     * Adds listener `id` of `event` calling the persistent callback "_<handler>", creating the
     * listener table (an object without prototype) and the event's array when they are missing.
     */
    listen(event, windowLabel, id, handler) {
      if (!hasOwn(window, config.listeners)) define(window, config.listeners, Object.create(null));
      const table = window[config.listeners];
      if (!(event in table)) {
        Object.defineProperty(table, event, {
          value: [],
          writable: true,
          configurable: true,
          enumerable: true,
        });
      }
      table[event].push({ id, windowLabel, handler: window["_" + handler] });
    },
    /** Removes the first listener of `event` with identifier `id`, if there is one. */
    unlisten(event, id) {
      const table = window[config.listeners];
      const listeners = table && table[event];
      if (!listeners) return;
      const index = listeners.findIndex((listener) => listener.id === id);
      if (index !== -1) listeners.splice(index, 1);
    },
  });
  define(window, config.runtime, runtime);

  const announce = () =>
    post({ cmd: config.pageLoaded, callback: 0, error: 0, url: window.location.href });
  if (window.document.readyState === "loading") {
    window.document.addEventListener("DOMContentLoaded", announce, { once: true });
  } else {
    announce();
  }
  return runtime;
}
