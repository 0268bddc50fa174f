/*
 * Draws the random names that the bridge's page globals go by, and builds the script that installs
 * those globals in a page. The names from draw_bridge_names go into startup_script, which writes
 * them, with the reserved command names, over the placeholders of a fixed JavaScript text. Once
 * run, that script may send an early first call, then defines the entry function, the record
 * reader and the event dispatcher, and reports the page as loaded. Other scripts reach these
 * globals only by the same names, so one drawn set has to serve them all.
 */
#include "bridge/startup_script.hpp"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

#include "bridge/message.hpp"

namespace tarnwick {

namespace {

// A random version-4 UUID in its 36-character lower-case hyphenated form.
std::string random_uuid_v4(std::random_device& source) {
  std::array<std::uint8_t, 16> bytes;
  // Four draws of 32 bits fill the 16 bytes, low byte first: 0x11223344 becomes 44, 33, 22, 11.
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  // The high half is overwritten and the low half stays random: 0xAB becomes 0x4B, so the third
  // group starts with "4".
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
  // Only the top two bits are fixed: 0x12 becomes 0x92, and the fourth group starts with 8, 9, a
  // or b.
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // RFC 4122 variant
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

// The names must differ because all three are looked up on the same window object, where one would
// hide another. The standard library's random_device may throw if no random source can be had, and
// that passes to the caller.
BridgeNames draw_bridge_names() {
  std::random_device source;
  BridgeNames names{random_uuid_v4(source), random_uuid_v4(source), random_uuid_v4(source)};
  while (names.event_dispatcher == names.listener_table) {
    names.event_dispatcher = random_uuid_v4(source);
  }
  // The reader's name is checked last, against two names that no longer change; redrawing the
  // dispatcher's after this could bring back a clash.
  while (names.value_reader == names.listener_table ||
         names.value_reader == names.event_dispatcher) {
    names.value_reader = random_uuid_v4(source);
  }
  return names;
}

// The script's globals are neither writable nor configurable, so running it twice in one window
// throws. For an early call, the answer and the page's own request may come in either order;
// answerEarly acts once both are there. The page's request matches only with exactly three
// members, cmd, callback and error, so one carrying arguments is posted as usual, and so is a
// second one.
std::string startup_script(const BridgeNames& names, std::string_view first_call) {
  // The names are UUID texts, so they need no escaping inside the quotes.
  std::string script = R"js((() => {
  const define = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, configurable: false, enumerable: false });
  const channel = window.webkit.messageHandlers.ipc;
  const asPlainValue = (key, value) => (value instanceof Map ? Object.fromEntries(value) : value);
  const post = (message) => channel.postMessage(JSON.stringify(message, asPlainValue));

  // The page's first call, asked for now rather than once the page's code has loaded; the
  // page's own first call of that command, without arguments, sends nothing and gets its answer.
  const early = "@FIRST_CALL@" === "" ? null : { cmd: "@FIRST_CALL@", answer: null, call: null };
  const answerEarly = () => {
    if (early.answer === null || early.call === null) return;
    const [settled, value] = early.answer;
    const callback = window["_" + (settled === "resolved" ? early.call.callback : early.call.error)];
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
    Object.defineProperty(window, "_" + callback, { value: settle("resolved"), configurable: true });
    Object.defineProperty(window, "_" + error, { value: settle("rejected"), configurable: true });
    post({ cmd: early.cmd, callback, error });
  }
  define("__TARNWICK_IPC__", (message) => {
    if (early !== null && early.call === null && message.cmd === early.cmd && Object.keys(message).length === 3) {
      early.call = message;
      answerEarly();
    } else {
      post(message);
    }
  });

  // Records in their compact form: names, one kind letter each (upper case for a dot file),
  // full paths as runs of records under one parent, or spelled out, the real paths in base64 of
  // the records whose path is not valid UTF-8, and the details: sizes, times and an index into a
  // table of types, each type becoming one object shared by its rows. Members keep the order of
  // a record written whole.
  const TYPES = { f: "file", d: "dir", u: "unknown", F: "file", D: "dir", U: "unknown" };
  const expandRecords = ({ names, kinds, parents, runs, paths, bytes = [], sizes, modified, types, type_table }) => {
    const records = [];
    const table = type_table.map(([mime, description, kind]) => ({ mime, description, kind }));
    const realPaths = new Map();
    for (let i = 0; i < bytes.length; i += 2) realPaths.set(bytes[i], bytes[i + 1]);
    let at = 0;
    for (let run = 0; run < runs.length; run += 2) {
      const parent = parents[runs[run]];
      for (const end = at + runs[run + 1]; at < end; at++) {
        const name = names[at];
        const kind = kinds[at];
        const type = types[at];
        const record = { name, full_path: parent + name, file_type: TYPES[kind], is_dot_file: kind < "a" };
        const realPath = realPaths.get(at);
        if (realPath !== undefined) record.full_path_bytes = realPath;
        record.size = sizes[at];
        record.modified = modified[at];
        record.type = type === null ? null : table[type];
        records.push(record);
      }
    }
    for (let i = 0; i < paths.length; i += 2) records[paths[i]].full_path = paths[i + 1];
    return records;
  };
  define("@READER@", (form, value) =>
    form === "listing"
      ? { ...value, file_data: expandRecords(value.file_data) }
      : expandRecords(value),
  );

  const deliver = (event) => {
    const table = window["@LISTENERS@"];
    const listeners = (table && table[event.event]) || [];
    for (let i = listeners.length - 1; i >= 0; i--) {
      const listener = listeners[i];
      if (listener.windowLabel === null || event.windowLabel === null || listener.windowLabel === event.windowLabel) {
        event.id = listener.id;
        listener.handler(event);
      }
    }
  };

  // Runs each task given here as a task of its own, after the scripts already queued.
  const tasks = [];
  let taskChannel = null;
  const later = (task) => {
    if (taskChannel === null) {
      taskChannel = new MessageChannel();
      taskChannel.port1.onmessage = () => tasks.shift()();
    }
    tasks.push(task);
    taskChannel.port2.postMessage(null);
  };

  // The pieces of each stream are joined, in order, into one list. The backend is told that a
  // piece was taken from a task after it, so that timers, input and drawing get their turn
  // before the next piece comes; it sends the next one only then. An update hands the
  // listeners {data, done: false}, data being every record so far as a fresh array that all
  // listeners of the update share and that nothing changes afterwards (treat it as read-only).
  // Updates run as tasks, pieces that arrive before one runs are merged into it, and an update
  // waits, after the one before it, as long as that one took (with the listeners' own
  // rendering), so that copying a long list never takes most of the page's time. The last
  // piece is handed on at once, followed by {data: the same array, done: true}. Members that
  // the first piece carries follow data and done in every payload of the stream.
  const streams = new Map();
  const payload = (stream, done) =>
    stream.members === null ? { data: stream.data, done } : { data: stream.data, done, ...stream.members };
  const update = (id) => {
    const stream = streams.get(id);
    if (stream === undefined) return;
    stream.scheduled = false;
    const { event, windowLabel } = stream;
    if (stream.list.length > stream.data.length) {
      const started = performance.now();
      stream.data = [...stream.list];
      deliver({ event, windowLabel, payload: payload(stream, false) });
      // Listeners render in microtasks queued meanwhile; this one runs after them.
      queueMicrotask(() => {
        stream.ended = performance.now();
        stream.cost = stream.ended - started;
      });
    }
    if (stream.done) {
      streams.delete(id);
      deliver({ event, windowLabel, payload: payload(stream, true) });
    }
  };
  const updateLater = (id, stream) => {
    const wait = stream.ended + stream.cost - performance.now();
    if (wait > 0) {
      setTimeout(() => update(id), wait);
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
      stream = { event: event.event, windowLabel: event.windowLabel, members, list: [], data: [], done: false, scheduled: false, ended: 0, cost: 0 };
      streams.set(id, stream);
    }
    const records = event.payload;
    for (let i = 0; i < records.length; i++) stream.list.push(records[i]);
    if (last) {
      stream.done = true;
      update(id);
      return;
    }
    if (!stream.scheduled) {
      stream.scheduled = true;
      updateLater(id, stream);
    }
    later(() => post({ cmd: "@PIECE_TAKEN@", callback: 0, error: 0, stream: id, piece }));
  };
  define("@DISPATCHER@", (event) => (event.stream ? receive(event) : deliver(event)));

  const announce = () => post({ cmd: "@PAGE_LOADED@", callback: 0, error: 0, url: window.location.href });
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", announce, { once: true });
  } else {
    announce();
  }
})();
)js";
  // Replaces every occurrence, as "@FIRST_CALL@" stands in the text twice. The search goes on
  // behind the inserted value, which is therefore not scanned again in the same pass: a
  // 36-character name put at position p resumes at p + 36.
  const auto replace = [&script](std::string_view placeholder, std::string_view value) {
    for (auto at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at + value.size())) {
      script.replace(at, placeholder.size(), value);
    }
  };
  // Events with a stream member are gathered by receive, others go straight to deliver. An
  // update's cost sets the pause after it: one that ran from 100 to 130 ms has cost 30, so an
  // update asked for at 140 waits until 160.
  replace("@DISPATCHER@", names.event_dispatcher);
  // The table is looked up afresh for each event, and a missing one means no listeners. They are
  // called from last to first, so one that removes itself does not make the loop skip another.
  replace("@LISTENERS@", names.listener_table);
  // With parents ["/a/"], runs [0, 2] and names ["x", "y"], the reader gives "/a/x" and "/a/y".
  // The paths list then overrides single records by index, so it is applied after the runs.
  replace("@READER@", names.value_reader);
  // This notice carries the stream's id and the piece's number. The last piece sends none, since
  // receive returns before that point.
  replace("@PIECE_TAKEN@", kPieceTakenCommand);
  // Posted at DOMContentLoaded, or at once if the document is already past loading.
  replace("@PAGE_LOADED@", kPageLoadedCommand);
  // The name sits in double quotes: only one that needs no escaping there is written.
  replace("@FIRST_CALL@", is_valid_event_name(first_call) ? first_call : "");
  return script;
}

}  // namespace tarnwick
