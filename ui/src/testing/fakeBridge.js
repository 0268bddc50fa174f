// A stand-in for the native side's bridge entry function in page tests: it
// records every call message and lets a test answer calls and emit events the
// way the backend would, by calling the page-global callbacks. An event reaches
// every listener in place, newest first, as the backend's dispatcher delivers it.
import { callbackName } from "../bridge/ipc.js";

const SERVICE_COMMAND = "__service";

const isService = (message, cmd) => message.cmd === SERVICE_COMMAND && message.message?.cmd === cmd;

/**
 * Installs the fake as `window.__TARNWICK_IPC__` and returns the handle a test
 * drives it with.
 */
export function installFakeBridge() {
  const messages = [];
  // The listeners in place, oldest first: { eventId, event, handler }.
  const listeners = [];
  window.__TARNWICK_IPC__ = (message) => {
    messages.push(message);
    if (isService(message, "unlisten")) {
      const index = listeners.findIndex(
        (listener) =>
          listener.eventId === message.message.eventId && listener.event === message.message.event,
      );
      if (index !== -1) listeners.splice(index, 1);
    }
  };

  const callGlobal = (identifier, value) => window[callbackName(identifier)](value);

  return {
    messages,
    /** The call messages for backend command `cmd`, oldest first. */
    sent(cmd) {
      return messages.filter((message) => message.cmd === cmd);
    },
    /** The subscription messages for event `event`, answered or not. */
    subscriptions(event) {
      return messages.filter(
        (message) => isService(message, "listen") && message.message.event === event,
      );
    },
    /** How many listeners of event `event` are in place. */
    listening(event) {
      return listeners.filter((listener) => listener.event === event).length;
    },
    /**
     * Answers call `message` with `value`; answering a subscription puts its
     * listener in place under the identifier `value`.
     */
    resolve(message, value) {
      if (isService(message, "listen")) {
        const { event, handler } = message.message;
        listeners.push({ eventId: value, event, handler });
      }
      return callGlobal(message.callback, value);
    },
    /** Refuses call `message` with `value`. */
    reject(message, value) {
      return callGlobal(message.error, value);
    },
    /** Delivers event `event` with `payload` to every listener in place, newest first. */
    emit(event, payload) {
      for (const listener of listeners.filter((each) => each.event === event).reverse()) {
        callGlobal(listener.handler, { event, windowLabel: null, payload, id: listener.eventId });
      }
    },
    uninstall() {
      delete window.__TARNWICK_IPC__;
    },
  };
}
