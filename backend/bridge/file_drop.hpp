// Files dropped on a window by another program: what the page is told of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// The name of the event a page gets when files from another program are dropped on it.
inline constexpr std::string_view kFilesDroppedEvent = "files-dropped";

/// The payload of "files-dropped" for a "text/uri-list" `uri_list` dropped at point (`x`, `y`)
/// of the page: {"paths": [...], "x": X, "y": Y}; nothing when the list names no file of this
/// computer.
std::optional<std::string> files_dropped_payload(std::string_view uri_list, int x, int y);

}  // namespace tarnwick
