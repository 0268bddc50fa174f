// Tests of the page's side of the bridge: callbacks, calls, answers and event listeners.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../testing/fakeBridge.js";
import { callbackName, invoke, listen, transformCallback } from "./ipc.js";

let bridge;
beforeEach(() => {
  bridge = installFakeBridge();
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

const hasCallback = (identifier) =>
  Object.prototype.hasOwnProperty.call(window, callbackName(identifier));

describe("transformCallback", () => {
  it("names the callback after the page's random source", () => {
    vi.spyOn(window.crypto, "getRandomValues").mockImplementation((array) => {
      array[0] = 4294967295;
      return array;
    });
    const handler = vi.fn();
    expect(transformCallback(handler)).toBe(4294967295);
    window._4294967295("value");
    expect(handler).toHaveBeenCalledWith("value");
    Reflect.deleteProperty(window, "_4294967295");
  });

  it("defines the callback non-writable, configurable and non-enumerable", () => {
    const identifier = transformCallback(() => {});
    const descriptor = Object.getOwnPropertyDescriptor(window, callbackName(identifier));
    expect(descriptor).toMatchObject({ writable: false, configurable: true, enumerable: false });
    expect(Object.keys(window)).not.toContain(callbackName(identifier));
    Reflect.deleteProperty(window, callbackName(identifier));
  });

  it("removes a one-shot callback before its handler runs, and keeps a persistent one", () => {
    const seen = [];
    const once = transformCallback(() => seen.push(hasCallback(once)), true);
    const persistent = transformCallback(() => seen.push(hasCallback(persistent)));
    window[callbackName(once)]();
    window[callbackName(persistent)]();
    window[callbackName(persistent)]();
    expect(seen).toEqual([false, true, true]);
    expect(hasCallback(once)).toBe(false);
    Reflect.deleteProperty(window, callbackName(persistent));
  });
});

describe("invoke", () => {
  it("posts exactly cmd, callback and error for a call without arguments", () => {
    invoke("open_root");
    const [message] = bridge.messages;
    expect(Object.keys(message)).toEqual(["cmd", "callback", "error"]);
    expect(message.cmd).toBe("open_root");
    expect(Number.isInteger(message.callback) && Number.isInteger(message.error)).toBe(true);
    expect(message.callback).not.toBe(message.error);
  });

  it("spreads the arguments after the fixed members, in their order", () => {
    invoke("search_files", { q: "notes", path: "/Users/ann" });
    const [message] = bridge.messages;
    expect(Object.keys(message)).toEqual(["cmd", "callback", "error", "q", "path"]);
    expect(message).toMatchObject({ cmd: "search_files", q: "notes", path: "/Users/ann" });
  });

  it.each([
    ["success", "resolve", { current_path: "/", file_data: [] }],
    ["failure", "reject", "Error reading directory: Permission denied (os error 13)"],
  ])("settles once on %s and leaves neither callback behind", async (_, answer, value) => {
    const call = invoke("open_dir", { fullPath: "/" });
    const [message] = bridge.messages;
    expect(hasCallback(message.callback) && hasCallback(message.error)).toBe(true);

    bridge[answer](message, value);

    if (answer === "resolve") await expect(call).resolves.toEqual(value);
    else await expect(call).rejects.toBe(value);
    expect(hasCallback(message.callback)).toBe(false);
    expect(hasCallback(message.error)).toBe(false);
  });
});

describe("listen", () => {
  it("subscribes through the Event service and unsubscribes with the answered id", async () => {
    const handler = vi.fn();
    const subscribing = listen("incoming-data", handler);
    const [subscription] = bridge.messages;
    expect(subscription).toEqual({
      cmd: "__service",
      callback: subscription.callback,
      error: subscription.error,
      __module: "Event",
      message: {
        cmd: "listen",
        event: "incoming-data",
        windowLabel: null,
        handler: subscription.message.handler,
      },
    });

    // The handler is a persistent callback: it survives deliveries.
    const delivered = { event: "incoming-data", windowLabel: null, payload: 1, id: 77 };
    window[callbackName(subscription.message.handler)](delivered);
    window[callbackName(subscription.message.handler)](delivered);
    expect(handler).toHaveBeenCalledTimes(2);
    expect(handler).toHaveBeenCalledWith(delivered);

    bridge.resolve(subscription, 77);
    const unlisten = await subscribing;
    expect(bridge.messages).toHaveLength(1);

    const unsubscribing = unlisten();
    const removal = bridge.messages[1];
    expect(removal).toMatchObject({
      cmd: "__service",
      __module: "Event",
      message: { cmd: "unlisten", event: "incoming-data", eventId: 77 },
    });
    expect(Object.keys(removal.message)).toEqual(["cmd", "event", "eventId"]);
    bridge.resolve(removal, null);
    await expect(unsubscribing).resolves.toBeNull();
  });

  it("rejects when the subscription is refused", async () => {
    const subscribing = listen("bad name", () => {});
    bridge.reject(bridge.messages[0], "invalid event name");
    await expect(subscribing).rejects.toBe("invalid event name");
  });
});
