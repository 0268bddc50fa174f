// The event that hands a page the files another program dropped on its window.
#include "bridge/file_drop.hpp"

#include "bridge/clipboard_files.hpp"
#include "util/json.hpp"

namespace tarnwick {

std::optional<std::string> files_dropped_payload(std::string_view uri_list, int x, int y) {
  const std::optional<std::vector<std::string>> paths = read_uri_list(uri_list);
  if (!paths) return std::nullopt;
  std::string payload = "{\"paths\":[";
  for (std::size_t i = 0; i < paths->size(); ++i) {
    if (i > 0) payload += ',';
    append_json_string(payload, (*paths)[i]);
  }
  payload += "],\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
  return payload;
}

}  // namespace tarnwick
