#include "bridge/startup_script.hpp"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

namespace tarnwick {

namespace {

// A random version-4 UUID in its 36-character lower-case hyphenated form.
std::string random_uuid_v4(std::random_device& source) {
  std::array<std::uint8_t, 16> bytes;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // RFC 4122 variant
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

BridgeNames draw_bridge_names() {
  std::random_device source;
  BridgeNames names{random_uuid_v4(source), random_uuid_v4(source)};
  while (names.event_dispatcher == names.listener_table) {
    names.event_dispatcher = random_uuid_v4(source);
  }
  return names;
}

std::string startup_script(const BridgeNames& names) {
  // The names are UUID texts, so they need no escaping inside the quotes.
  std::string script = R"js((() => {
  const define = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, configurable: false, enumerable: false });
  const channel = window.webkit.messageHandlers.ipc;
  const asPlainValue = (key, value) => (value instanceof Map ? Object.fromEntries(value) : value);
  const post = (message) => channel.postMessage(JSON.stringify(message, asPlainValue));
  define("__TARNWICK_IPC__", post);
  define("@DISPATCHER@", (event) => {
    const table = window["@LISTENERS@"];
    const listeners = (table && table[event.event]) || [];
    for (let i = listeners.length - 1; i >= 0; i--) {
      const listener = listeners[i];
      if (listener.windowLabel === null || event.windowLabel === null || listener.windowLabel === event.windowLabel) {
        event.id = listener.id;
        listener.handler(event);
      }
    }
  });
  const announce = () => post({ cmd: "__initialized", callback: 0, error: 0, url: window.location.href });
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", announce, { once: true });
  } else {
    announce();
  }
})();
)js";
  const auto replace = [&script](std::string_view placeholder, const std::string& value) {
    for (auto at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at + value.size())) {
      script.replace(at, placeholder.size(), value);
    }
  };
  replace("@DISPATCHER@", names.event_dispatcher);
  replace("@LISTENERS@", names.listener_table);
  return script;
}

}  // namespace tarnwick
