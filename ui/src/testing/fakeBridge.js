// A stand-in for the shell's bridge entry function: it records every call
// message and lets a test answer calls and deliver events the way the shell
// would, by calling the page-global callbacks.
import { callbackName } from "../bridge/ipc.js";

export function installFakeBridge() {
  const messages = [];
  window.__TARNWICK_IPC__ = (message) => {
    messages.push(message);
  };

  const callGlobal = (identifier, value) => window[callbackName(identifier)](value);

  return {
    messages,
    /** The call messages for backend command `cmd`, oldest first. */
    sent(cmd) {
      return messages.filter((message) => message.cmd === cmd);
    },
    /** The subscription messages for event `event`. */
    subscriptions(event) {
      return messages.filter(
        (message) =>
          message.cmd === "__service" &&
          message.message.cmd === "listen" &&
          message.message.event === event,
      );
    },
    resolve(message, value) {
      return callGlobal(message.callback, value);
    },
    reject(message, value) {
      return callGlobal(message.error, value);
    },
    /** Delivers an event to the handler of one subscription message. */
    deliver(subscription, payload, id = 1) {
      const { event, handler } = subscription.message;
      return callGlobal(handler, { event, windowLabel: null, payload, id });
    },
    uninstall() {
      delete window.__TARNWICK_IPC__;
    },
  };
}
