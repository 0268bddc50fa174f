/*
 * Runs a search against the process's standard output and the system's steady clock, leaving the
 * walk and its events to run_search.
 */
#include "main/search_files.hpp"

#include <chrono>

#include "main/search_task.hpp"

namespace tarnwick {

CommandResult<NoValue> search_files(const std::string& query, const std::string& path,
                                    AppHandle& app) {
  return run_search(query, path, {app, standard_search_output(), [] {
                                    return std::chrono::steady_clock::now();
                                  }});
}

}  // namespace tarnwick
