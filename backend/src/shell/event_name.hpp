#pragma once

#include <string_view>

namespace tarnwick {

/// Whether an event name or window label holds only letters and digits (in the Unicode sense),
/// "-", "/", ":" and "_"; the empty name passes.
bool is_valid_event_name(std::string_view name);

/// Why "listen" refuses a name or label: the characters that are allowed.
inline constexpr std::string_view kInvalidEventNameMessage =
    "event names and window labels may only hold letters, digits, \"-\", \"/\", \":\" and \"_\"";

}  // namespace tarnwick
