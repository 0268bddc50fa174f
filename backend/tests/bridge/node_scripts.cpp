#include "tests/bridge/node_scripts.hpp"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tests/support/fixture_tree.hpp"

namespace tarnwick::testing {

bool node_available() {
  const std::string node = TARNWICK_NODE;
  return !node.empty() && access(node.c_str(), X_OK) == 0;
}

std::string run_in_node(const std::string& script) {
  if (!node_available()) return {};
  TempDir folder;
  const std::string path = folder / "script.js";
  std::ofstream(path, std::ios::binary) << script;
  const std::string command = std::string(TARNWICK_NODE) + " " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot start node");
  std::string output;
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, read);
  }
  pclose(pipe);
  return output;
}

}  // namespace tarnwick::testing
