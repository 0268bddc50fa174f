// Runs page scripts in node, against a minimal page global holding the built page runtime.
#include "tests/bridge/node_scripts.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "bridge/asset_table.hpp"
#include "tests/support/fixture_tree.hpp"

namespace tarnwick::testing {

std::string run_in_node(const std::string& script) {
  const std::string node = TARNWICK_NODE;
  if (access(node.c_str(), X_OK) != 0) {
    ADD_FAILURE() << "node (" << node << ") cannot be run";
    return {};
  }
  TempDir folder;
  const std::string path = folder / "script.js";
  std::ofstream(path, std::ios::binary) << script;
  const std::string command = node + " " + path + " 2>&1";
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

std::string page_prelude(const BridgeNames& names, std::string_view first_call) {
  // Loaded once and shared by later calls. A missing runtime becomes an empty text, which the
  // check below reports on each call instead of throwing during the initialisation.
  static const std::string runtime = load_asset(embedded_runtime(), kRuntimeKey).value_or("");
  EXPECT_FALSE(runtime.empty()) << "the built runtime is missing";
  return R"js(
const window = globalThis;
const posted = [];
const tasks = [];
window.MessageChannel = class {
  constructor() {
    const port1 = { onmessage: null };
    this.port1 = port1;
    this.port2 = { postMessage: (data) => tasks.push(() => port1.onmessage({ data })) };
  }
};
const runTasks = () => { while (tasks.length > 0) tasks.shift()(); };
let clock = 0;
performance.now = () => clock;
const timers = [];
window.setTimeout = (task, wait) => timers.push([clock + wait, task]);
const advance = (ms) => {
  clock += ms;
  for (const timer of timers.splice(0)) (timer[0] <= clock ? timer[1]() : timers.push(timer));
};
let onLoaded = null;
window.webkit = { messageHandlers: { ipc: { postMessage: (text) => posted.push(text) } } };
window.location = { href: "tarnwick://localhost/index.html" };
window.document = {
  readyState: "loading",
  addEventListener: (name, handler) => { if (name === "DOMContentLoaded") onLoaded = handler; },
};
const print = (value) => process.stdout.write(JSON.stringify(value) + "\n");
)js" + startup_script(runtime, names, first_call) +
         "\n";
}

std::string ipc_module_path() {
  return std::string(TARNWICK_UI_SOURCE) + "/src/bridge/ipc.js";
}

}  // namespace tarnwick::testing
