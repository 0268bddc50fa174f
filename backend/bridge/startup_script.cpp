// The start-up script of every page: the page runtime built from ui/src/bridge/runtime.js, and
// this run's random names, handed to it as data.
#include "bridge/startup_script.hpp"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

#include "bridge/message.hpp"
#include "util/json.hpp"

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
  BridgeNames names{random_uuid_v4(source), random_uuid_v4(source), random_uuid_v4(source)};
  while (names.event_dispatcher == names.listener_table) {
    names.event_dispatcher = random_uuid_v4(source);
  }
  while (names.runtime == names.listener_table || names.runtime == names.event_dispatcher) {
    names.runtime = random_uuid_v4(source);
  }
  return names;
}

std::string startup_script(std::string_view runtime_source, const BridgeNames& names,
                           std::string_view first_call) {
  // Only a name that passes the event-name rule is sent at start.
  const std::string_view first = is_valid_event_name(first_call) ? first_call : "";
  std::string config = "{\"runtime\":" + json_string(names.runtime) +
                       ",\"listeners\":" + json_string(names.listener_table) +
                       ",\"dispatcher\":" + json_string(names.event_dispatcher) +
                       ",\"firstCall\":" + json_string(first) +
                       ",\"pieceTaken\":" + json_string(kPieceTakenCommand) +
                       ",\"pageLoaded\":" + json_string(kPageLoadedCommand) + "}";
  // The bundle's name stays local to the function around it.
  std::string script = "(() => {\n";
  script += runtime_source;
  script += "\n";
  script += kRuntimeBundleName;
  script += ".installRuntime(window, " + config + ");\n})();\n";
  return script;
}

}  // namespace tarnwick
