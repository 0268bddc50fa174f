// The running searches of one page, each with the stop flag its walk watches.
#include "core/running_searches.hpp"

#include <algorithm>
#include <utility>

namespace tarnwick {

// Hands out shared stop flags: stopping sets a flag but keeps its entry, which size() counts until
// remove() gets that same flag.
std::shared_ptr<StopFlag> RunningSearches::add(std::optional<std::string> id) {
  auto flag = std::make_shared<StopFlag>(false);
  std::lock_guard guard(lock_);
  entries_.push_back({std::move(id), flag});
  return flag;
}

void RunningSearches::stop(std::string_view id) {
  std::lock_guard guard(lock_);
  for (const Entry& entry : entries_) {
    // An unnamed search holds no id, which never equals a text, not even an empty one.
    if (entry.id == id) entry.flag->store(true);
  }
}

void RunningSearches::stop_all() {
  std::lock_guard guard(lock_);
  for (const Entry& entry : entries_) entry.flag->store(true);
}

void RunningSearches::remove(const std::shared_ptr<StopFlag>& flag) {
  std::lock_guard guard(lock_);
  // Compares pointers, not flag values, so searches with the same id are removed separately.
  std::erase_if(entries_, [&](const Entry& entry) { return entry.flag == flag; });
}

std::size_t RunningSearches::size() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

}  // namespace tarnwick
