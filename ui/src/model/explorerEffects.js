// The edge of the explorer's model: a small store that runs `update` for each
// action and carries out the effects it returns against the backend, the
// console, storage, the clipboard and timers, turning their outcomes back into
// actions. The page listens for search events through one subscription, made
// at its first search and kept while the store lives, so an update costs the
// same however many searches ran before; job events likewise, from the first job.
import { invoke as bridgeInvoke, listen as bridgeListen } from "../bridge/ipc.js";
import { taskRunner } from "../bridge/runtime.js";
import { markRequest, timeDraw } from "../lib/drawTiming.js";
import { pathArgs } from "../lib/pathArgs.js";
import { orderInSlices } from "../lib/sortEntries.js";
import { searchEventAction, update } from "./explorer.js";

/** @typedef {import("./explorer.js").ExplorerState} ExplorerState */
/** @typedef {import("./explorer.js").Action} Action */
/** @typedef {import("./explorer.js").Effect} Effect */

/**
 * The explorer's store: the current state, a way to act on it and to be told of changes.
 * @typedef {object} ExplorerStore
 * @property {() => ExplorerState} getState
 * @property {(action: Action) => void} dispatch
 * @property {(watcher: (state: ExplorerState) => void) => () => void} subscribe adds a
 *   watcher called after every action that changed the state; returns its removal
 * @property {() => void} dispose stops the timers and the search subscription
 */

/**
 * The outside world the store acts on; the bridge's own functions by default.
 * @typedef {object} Outside
 * @property {typeof bridgeInvoke} [invoke]
 * @property {typeof bridgeListen} [listen]
 * @property {(value: unknown) => void} [log]
 * @property {(key: string, value: string) => void} [store]
 * @property {(text: string) => void} [copy]
 * @property {(name: string) => void} [timeDraw]
 * @property {(index: number) => number | null} [rowTop] how far row `index` of the list is
 *   from the viewport's top, null when it is not drawn
 * @property {() => number} [now] the time in milliseconds, for a job's rate and a sort's slices
 * @property {(task: () => void) => void} [nextTask] runs `task` as a task of its own, after
 *   the input and drawing already waiting
 * @property {(task: () => void) => void} [afterFrame] runs `task` once the next frame is drawn
 */

// How long a task waits for the next frame at most: a page that is not shown draws none.
const FRAME_WAIT_MS = 250;

/**
 * Runs `task` once, as a task of its own after the next frame is drawn, or after
 * FRAME_WAIT_MS when no frame comes.
 * @param {() => void} task
 */
export function afterNextFrame(task) {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    window.clearTimeout(fallback);
    task();
  };
  const fallback = window.setTimeout(once, FRAME_WAIT_MS);
  // Callbacks of the next frame run before it is painted; a task queued from there runs once
  // the frame is out.
  window.requestAnimationFrame(() => window.setTimeout(once));
}

/**
 * Remembers `value` under `key` across runs; without storage the choice lasts
 * as long as the page.
 * @param {string} key
 * @param {string} value
 */
export function storeValue(key, value) {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // No storage: nothing to remember it in.
  }
}

/**
 * Returns the value stored under `key`, or null.
 * @param {string} key
 * @returns {string | null}
 */
export function storedValue(key) {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * Puts `text` on the desktop's clipboard; to be called within a click or key press.
 * @param {string} text
 */
export function copyText(text) {
  try {
    navigator.clipboard.writeText(text).catch((failure) => console.log(failure));
  } catch (failure) {
    console.log(failure);
  }
}

/**
 * Returns how far row `index` of the list drawn is from the viewport's top, in
 * pixels, or null when that row is not drawn.
 * @param {number} index
 * @returns {number | null}
 */
export function listRowTop(index) {
  const row = document.querySelector(`.file-wrapper > button[data-index="${index}"]`);
  return row ? row.getBoundingClientRect().top : null;
}

// How long one slice of a long sort may hold the page.
const SORT_SLICE_MS = 8;

/**
 * Returns a store holding `initial` whose effects act on `outside`.
 * @param {ExplorerState} initial
 * @param {Outside} [outside]
 * @returns {ExplorerStore}
 */
export function createExplorerStore(initial, outside = {}) {
  const invoke = outside.invoke ?? bridgeInvoke;
  const listen = outside.listen ?? bridgeListen;
  const log = outside.log ?? ((value) => console.log(value));
  const store = outside.store ?? storeValue;
  const copy = outside.copy ?? copyText;
  const drawn = outside.timeDraw ?? timeDraw;
  const rowTop = outside.rowTop ?? listRowTop;
  const afterFrame = outside.afterFrame ?? afterNextFrame;

  let state = initial;
  let disposed = false;
  const watchers = new Set();
  const timers = new Set();
  /** @type {Promise<() => Promise<unknown>> | null} */
  let searchEvents = null;
  /** @type {(() => Promise<unknown>) | null} */
  let removeSearchEvents = null;
  /** @type {Promise<unknown> | null} */
  let jobEvents = null;
  /** @type {(() => Promise<unknown>)[]} */
  const removeJobEvents = [];
  const now = outside.now ?? (() => performance.now());
  const nextTask = outside.nextTask ?? taskRunner(window);
  // The one sort of a long search's matches under way, a slice per task.
  let sorting = null;

  const sortInSlices = ({ searchId, list, order }) => {
    const job = orderInSlices(list, order);
    sorting = job;
    const slice = () => {
      if (disposed || sorting !== job) return;
      const until = now() + SORT_SLICE_MS;
      let step = job.next();
      while (!step.done && now() < until) step = job.next();
      if (!step.done) {
        nextTask(slice);
        return;
      }
      sorting = null;
      dispatch({ type: "matchesSorted", searchId, list, order, entries: step.value });
    };
    nextTask(slice);
  };

  // The subscriptions to job events, made at the first job and kept; a refused
  // one is tried again at the next job.
  const listenForJobs = () => {
    if (jobEvents === null) {
      const subscribe = (event, action) =>
        listen(event, ({ payload }) => dispatch(action(payload))).then((remove) => {
          if (disposed) remove().catch(log);
          else removeJobEvents.push(remove);
        });
      const made = Promise.all([
        subscribe("job-progress", (payload) => ({ type: "jobProgress", payload, at: now() })),
        subscribe("job-conflict", (payload) => ({ type: "jobConflict", payload })),
      ]);
      jobEvents = made;
      made.catch(() => {
        if (jobEvents === made) jobEvents = null;
      });
    }
    return jobEvents;
  };

  // The one subscription to search events, made when first needed; a refused
  // one is tried again at the next search.
  const listenForSearches = () => {
    if (searchEvents === null) {
      const made = listen("incoming-data", ({ payload }) => dispatch(searchEventAction(payload)));
      searchEvents = made;
      made.then(
        (remove) => {
          if (disposed) remove().catch(log);
          else removeSearchEvents = remove;
        },
        () => {
          if (searchEvents === made) searchEvents = null;
        },
      );
    }
    return searchEvents;
  };

  /** @param {Effect} effect */
  const run = (effect) => {
    switch (effect.kind) {
      case "listing": {
        const { token } = effect;
        markRequest("listing");
        invoke(effect.cmd, effect.args).then(
          (value) => dispatch({ type: "answer", token, ok: true, value }),
          (value) => dispatch({ type: "answer", token, ok: false, value }),
        );
        return;
      }
      case "send":
        invoke(effect.cmd, effect.args).catch(log);
        return;
      case "call": {
        const { reply } = effect;
        invoke(effect.cmd, effect.args).then(
          (value) => dispatch({ ...reply, ok: true, value }),
          (value) => dispatch({ ...reply, ok: false, value }),
        );
        return;
      }
      case "job": {
        const { jobId, redo } = effect;
        const ended = (ok) => (value) => dispatch({ type: "jobEnded", jobId, redo, ok, value });
        listenForJobs().then(
          () => invoke(effect.cmd, effect.args).then(ended(true), ended(false)),
          ended(false),
        );
        return;
      }
      case "startSearch": {
        // The search's own answer carries nothing the page shows but its failure.
        const { searchId } = effect.args;
        invoke(effect.cmd, effect.args).catch((value) =>
          dispatch({ type: "searchFailed", searchId, value }),
        );
        return;
      }
      case "openFile": {
        const { path, bytes, link } = effect;
        const action = link ? "link" : "file";
        invoke("open_file", pathArgs("path", path, bytes)).then(log, (value) =>
          dispatch({ type: "failed", attempt: { action, path }, value }),
        );
        return;
      }
      case "search": {
        const { searchId } = effect;
        listenForSearches().then(() => dispatch({ type: "subscribed", searchId }), log);
        return;
      }
      case "count": {
        const { paths } = effect;
        invoke("count_entries", { paths }).then(
          (values) => dispatch({ type: "counted", paths, values }),
          (value) => {
            log(value);
            dispatch({ type: "counted", paths, values: null });
          },
        );
        return;
      }
      case "space": {
        // Asked once the listing's first screen is out: its answer redraws the status line,
        // which would otherwise come in between.
        const { path } = effect;
        afterFrame(() =>
          invoke("file_system_space", { path }).then(
            (value) => dispatch({ type: "spaceKnown", path, free: value?.free ?? null }),
            (value) => {
              log(value);
              dispatch({ type: "spaceKnown", path, free: null });
            },
          ),
        );
        return;
      }
      case "log":
        log(effect.value);
        return;
      case "timer": {
        if (disposed) return;
        const timer = window.setTimeout(() => {
          timers.delete(timer);
          dispatch(effect.action);
        }, effect.ms);
        timers.add(timer);
        return;
      }
      case "store":
        store(effect.key, effect.value);
        return;
      case "copy":
        copy(effect.text);
        return;
      case "timeDraw":
        drawn(effect.name);
        return;
      case "afterFrame":
        afterFrame(() => dispatch(effect.action));
        return;
      case "task":
        nextTask(() => dispatch(effect.action));
        return;
      case "sortMatches":
        sortInSlices(effect);
        return;
      case "stopSorting":
        sorting = null;
        return;
      case "measureRow": {
        // Effects run before the page draws the new state: the row is still where it was.
        const { searchId } = effect;
        dispatch({ type: "rowMeasured", searchId, top: rowTop(effect.index) });
        return;
      }
      default:
        log(`No such effect: ${effect.kind}`);
    }
  };

  /** @param {Action} action */
  function dispatch(action) {
    if (disposed) return;
    const { state: next, effects } = update(state, action);
    const changed = next !== state;
    state = next;
    for (const effect of effects) run(effect);
    if (changed) for (const watcher of watchers) watcher(state);
  }

  return {
    getState: () => state,
    dispatch,
    subscribe(watcher) {
      watchers.add(watcher);
      return () => watchers.delete(watcher);
    },
    dispose() {
      disposed = true;
      watchers.clear();
      for (const timer of timers) window.clearTimeout(timer);
      timers.clear();
      removeSearchEvents?.().catch(log);
      removeSearchEvents = null;
      searchEvents = null;
      for (const remove of removeJobEvents.splice(0)) remove().catch(log);
      jobEvents = null;
    },
  };
}
