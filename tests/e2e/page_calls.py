"""Calling the program's commands from a page script, the way the page's own bridge client does:
one call message through the bridge entry function with two one-shot page callbacks, and event
subscriptions through the Event service. Tests and benchmarks run their scripts with these
calls in scope through `run_in_page`; hand-made messages that the page would never send are
posted by the tests that need them, not through here."""

# The page functions a script run by `run_in_page` can use:
#   call(cmd, args)          sends {cmd, callback, error, ...args}; resolves, never rejects, with
#                            ["resolved", value] or ["rejected", value] as the callbacks receive it
#   service(message)         calls the Event service with `message`, answered like `call`
#   listen(event, handler)   subscribes `handler` as a persistent callback to `event` from any
#                            window, answered like `call` (the value is the event identifier)
#   unlisten(event, eventId) removes that subscription, answered like `call`
#   succeeded(answer)        the value of an answer from the above; throws when it was rejected
PAGE_CALLS = """
const callbackId = () => window.crypto.getRandomValues(new Uint32Array(1))[0];
const defineCallback = (identifier, handler) =>
  Object.defineProperty(window, "_" + identifier, { value: handler, configurable: true });
const call = (cmd, args = {}) => new Promise((resolve) => {
  const callback = callbackId(), error = callbackId();
  const settle = (outcome) => (value) => {
    delete window["_" + callback];
    delete window["_" + error];
    resolve([outcome, value]);
  };
  defineCallback(callback, settle("resolved"));
  defineCallback(error, settle("rejected"));
  window.__TARNWICK_IPC__({ cmd, callback, error, ...args });
});
const service = (message) => call("__service", { __module: "Event", message });
const listen = (event, handler) => {
  const identifier = callbackId();
  defineCallback(identifier, handler);
  return service({ cmd: "listen", event, windowLabel: null, handler: identifier });
};
const unlisten = (event, eventId) => service({ cmd: "unlisten", event, eventId });
const succeeded = async (answer) => {
  const [outcome, value] = await answer;
  if (outcome !== "resolved") throw new Error(`the call was ${outcome}: ${JSON.stringify(value)}`);
  return value;
};
"""

# Runs the script body between these two as an async function of the WebDriver arguments and
# hands WebDriver ["returned", its result] or ["threw", the error's text].
_BODY_START = PAGE_CALLS + """
const done = arguments[arguments.length - 1];
(async function () {
"""
_BODY_END = """
}).apply(null, Array.prototype.slice.call(arguments, 0, -1)).then(
  (value) => done(["returned", value]),
  (error) => done(["threw", String(error && error.stack || error)]));
"""


class PageScriptError(RuntimeError):
    """A script run by `run_in_page` threw; the message is the page's error text."""


def run_in_page(driver, body, *arguments, timeout=20):
    """Runs `body`, the text of an async function's body that may use the calls of
    `PAGE_CALLS` and reads its `arguments`, in the page; returns what it returns, or raises
    `PageScriptError` when it throws. `timeout` bounds the whole script in seconds."""
    driver.set_script_timeout(timeout)
    outcome, value = driver.execute_async_script(_BODY_START + body + _BODY_END, *arguments)
    if outcome == "threw":
        raise PageScriptError(value)
    return value


def invoke(driver, cmd, args=None, timeout=20):
    """Sends one call message and returns ("resolved" or "rejected", value) as the page's
    callbacks received it."""
    return run_in_page(driver, "return call(...arguments);", cmd, args or {}, timeout=timeout)
