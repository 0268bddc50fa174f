#pragma once

#include <string_view>

namespace tarnwick {

/// True when the name is valid UTF-8, not empty, and begins with ".".
bool is_hidden(std::string_view name);

/// True when the name is valid UTF-8 and is exactly "node_modules".
bool is_node_module(std::string_view name);

/// True when the name is valid UTF-8 and is exactly the OneDrive sync folder "OneDrive-Varnholtem".
bool is_onedrive(std::string_view name);

/// True when the walk drops the entry with this name: is_hidden, is_node_module and
/// is_onedrive tried in that order.
bool is_pruned(std::string_view name);

}  // namespace tarnwick
