#include "main/search_files.hpp"

namespace tarnwick {

// Placeholder until the walk lands; answers every search with an error.
CommandResult<NoValue> search_files(const std::string&, const std::string&, AppHandle&) {
  return CommandResult<NoValue>::failure("search is not available yet");
}

}  // namespace tarnwick
