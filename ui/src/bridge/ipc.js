// The page's side of the bridge to the native backend. The shell injects
// `window.__TARNWICK_IPC__`, which serialises one call message and posts it;
// answers and events come back as calls of page-global callback functions.

const SERVICE_COMMAND = "__service";
const EVENT_MODULE = "Event";

/** Returns the page-global property name under which callback `identifier` lives. */
export function callbackName(identifier) {
  return `_${identifier}`;
}

/**
 * Registers `handler` as a page-global callback and returns its identifier;
 * a one-shot callback (`once` true) removes itself before calling the handler.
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
    window.__TARNWICK_IPC__({ cmd, callback, error, ...args });
  });
}

/**
 * Subscribes `handler` to backend event `event` from any window; resolves with
 * a function that removes the subscription again.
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
