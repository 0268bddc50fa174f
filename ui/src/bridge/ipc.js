// The page's side of the bridge to the native backend. The backend injects
// `window.__TARNWICK_IPC__`, which serialises one call message and posts it;
// answers and events come back as calls of page-global callback functions.

import { ENTRY_FUNCTION } from "./runtime.js";

const SERVICE_COMMAND = "__service";
const EVENT_MODULE = "Event";

/**
 * One message posted to the backend: the command name, the identifiers of the
 * two one-shot callbacks that receive its success or failure value, and then
 * one member per argument of the command, in the order of `args`.
 * @typedef {{ cmd: string, callback: number, error: number } & Record<string, unknown>} CallMessage
 */

/**
 * One file-system entry, as listings and search events carry it.
 * @typedef {object} FileData
 * @property {string} name the last "/"-separated piece of `full_path`
 * @property {string} full_path the entry's path
 * @property {"file" | "dir" | "unknown"} file_type the entry's kind, a link's being its target's
 * @property {boolean} is_dot_file whether the name begins with "."
 * @property {string} [full_path_bytes] the real path in base64, present only when it is not
 *   valid UTF-8 and `full_path` therefore cannot spell it
 * @property {number | null} size the size in bytes (a link's target's), null when unreadable
 * @property {number | null} modified the modification time in milliseconds since 1970 (a
 *   link's target's), null when unreadable
 * @property {{ mime: string, description: string, kind: string } | null} type the MIME type
 *   guessed from the name, its description and its broad kind, null when unknown
 * @property {true} [link] present only when the entry itself is a symbolic link
 */

/**
 * The success value of "open_root" and "open_dir".
 * @typedef {object} OpenDirReturn
 * @property {string} current_path the directory listed
 * @property {FileData[]} file_data its entries, in the order the system read them
 * @property {string} [current_path_bytes] the directory's real path in base64, present only
 *   when it is not valid UTF-8
 */

/**
 * The payload of an "incoming-data" event sent by a running search.
 * @typedef {object} Payload
 * @property {FileData[]} data every match found so far, in the order found;
 *   read-only: every listener of an update gets the same array, and the final
 *   event the same array as the update before it
 * @property {boolean} done whether the search is over
 */

/**
 * What an event listener's handler receives.
 * @typedef {object} DeliveredEvent
 * @property {string} event the event name
 * @property {string | null} windowLabel the sending window's label, null when sent to all
 * @property {Payload} payload the event's value ("incoming-data" is the page's one event)
 * @property {number} id the identifier of the listener being called
 */

/**
 * Returns the page-global property name under which callback `identifier` lives.
 * @param {number} identifier
 * @returns {string}
 */
export function callbackName(identifier) {
  return `_${identifier}`;
}

/**
 * Registers `handler` as a page-global callback and returns its identifier;
 * a one-shot callback (`once` true) removes itself before calling the handler.
 * @param {(value: any) => unknown} handler
 * @param {boolean} [once]
 * @returns {number}
 */
export function transformCallback(handler, once = false) {
  const identifier = window.crypto.getRandomValues(new Uint32Array(1))[0];
  const name = callbackName(identifier);
  Object.defineProperty(window, name, {
    value: (result) => {
      if (once) Reflect.deleteProperty(window, name);
      return handler?.(result);
    },
    writable: false,
    configurable: true,
    enumerable: false,
  });
  return identifier;
}

/**
 * Runs backend command `cmd` with the members of `args` and returns a promise
 * of its answer; whichever of the two callbacks runs also removes the other.
 * @param {string} cmd
 * @param {Record<string, unknown>} [args]
 * @returns {Promise<any>} fulfilled with the success value, rejected with the failure value
 */
export function invoke(cmd, args = {}) {
  return new Promise((resolve, reject) => {
    const callback = transformCallback((result) => {
      resolve(result);
      Reflect.deleteProperty(window, callbackName(error));
    }, true);
    const error = transformCallback((failure) => {
      reject(failure);
      Reflect.deleteProperty(window, callbackName(callback));
    }, true);
    /** @type {CallMessage} */
    const message = { cmd, callback, error, ...args };
    window[ENTRY_FUNCTION](message);
  });
}

/**
 * Subscribes `handler` to backend event `event` from any window; resolves with
 * a function that removes the subscription again.
 * @param {string} event
 * @param {(delivered: DeliveredEvent) => void} handler
 * @returns {Promise<() => Promise<null>>}
 */
export async function listen(event, handler) {
  const eventId = await invoke(SERVICE_COMMAND, {
    __module: EVENT_MODULE,
    message: {
      cmd: "listen",
      event,
      windowLabel: null,
      handler: transformCallback(handler),
    },
  });
  return () =>
    invoke(SERVICE_COMMAND, {
      __module: EVENT_MODULE,
      message: { cmd: "unlisten", event, eventId },
    });
}
