// Watching the folder a page shows: the event payload the page receives and the failure line.
#include "bridge/folder_watch.hpp"

#include <climits>

#include "util/json.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

std::string folder_changed_payload(std::string_view path) {
  return "{\"path\":" + json_string(path) + "}";
}

std::string monitor_path(const std::string& path, int descriptor) {
  if (path.size() < PATH_MAX) return path;
  return "/proc/self/fd/" + std::to_string(descriptor);
}

std::string watch_failure_line(std::string_view path, std::string_view detail) {
  return "Cannot watch folder " + to_utf8_lossy(path) + ": " + std::string(detail);
}

}  // namespace tarnwick
