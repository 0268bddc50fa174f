#pragma once

#include <string>

#include "main/command_call.hpp"
#include "main/command_result.hpp"

namespace tarnwick {

/// Walks the tree below `path`, streaming every entry whose path text contains `query` to all
/// windows as "incoming-data" events; runs to its end on the calling worker thread.
CommandResult<NoValue> search_files(const std::string& query, const std::string& path,
                                    AppHandle& app);

}  // namespace tarnwick
