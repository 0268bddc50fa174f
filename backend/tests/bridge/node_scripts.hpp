#pragma once

#include <string>

namespace tarnwick::testing {

/// Runs `script` in node and returns what it printed; empty when node is not installed.
std::string run_in_node(const std::string& script);

/// Whether node is available for the script tests.
bool node_available();

}  // namespace tarnwick::testing
