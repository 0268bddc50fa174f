#include "lib/prune.hpp"

#include "lib/path_helpers.hpp"

namespace tarnwick {

bool is_hidden(std::string_view name) {
  return !name.empty() && name.front() == '.' && is_valid_utf8(name);
}

// Equal to an ASCII literal means valid UTF-8 too.
bool is_node_module(std::string_view name) {
  return name == "node_modules";
}

bool is_onedrive(std::string_view name) {
  return name == "OneDrive-Varnholtem";
}

bool is_pruned(std::string_view name) {
  return is_hidden(name) || is_node_module(name) || is_onedrive(name);
}

}  // namespace tarnwick
