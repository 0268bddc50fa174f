#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge_names.hpp"

namespace tarnwick {

/// One listener as the page's table holds it; names have passed the event-name rule.
struct ListenerSpec {
  std::string_view event;
  std::optional<std::string_view> window_label;  // nothing: events from any source
  std::uint32_t event_id;
  std::uint32_t handler_id;  // the persistent callback "_<handler_id>"
};

/// The script that adds a listener to the page's table, creating the table and the event's
/// array when they are missing.
std::string listen_script(const BridgeNames& names, const ListenerSpec& listener);

/// The script that removes the first listener of `event` with `event_id`, if there is one.
std::string unlisten_script(const BridgeNames& names, std::string_view event,
                            std::uint32_t event_id);

/// The script that hands one event to the page's dispatcher, if it exists; the three parts are
/// JSON texts (the label is "null" for an event sent to all windows), the payload written in
/// the form a large answer would take.
std::string event_script(const BridgeNames& names, std::string_view event_json,
                         std::string_view window_label_json, std::string_view payload_json);

}  // namespace tarnwick
