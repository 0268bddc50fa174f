/*
 * Keeps page listeners in one vector per window label, in the order they were added. Every method
 * takes the same lock for its whole body, and readers get a copy, so they can walk the list while
 * other threads change the registry.
 */
#include "shell/listener_registry.hpp"

#include <algorithm>

namespace tarnwick {

void ListenerRegistry::add(std::string_view window, ListenerRecord listener) {
  std::lock_guard guard(lock_);
  auto found = by_window_.find(window);
  // The map looks up a string_view directly, so a key string is built only for a window's first
  // listener.
  if (found == by_window_.end())
    found = by_window_.emplace(std::string(window), std::vector<ListenerRecord>()).first;
  found->second.push_back(std::move(listener));
}

bool ListenerRegistry::remove(std::string_view window, std::string_view event,
                              std::uint32_t event_id) {
  std::lock_guard guard(lock_);
  const auto found = by_window_.find(window);
  if (found == by_window_.end()) return false;
  auto& records = found->second;
  const auto record = std::find_if(records.begin(), records.end(), [&](const ListenerRecord& r) {
    return r.event_id == event_id && r.event == event;
  });
  // Only the first record matching both id and event goes; a duplicate would stay.
  if (record == records.end()) return false;
  records.erase(record);
  return true;
}

std::vector<ListenerRecord> ListenerRegistry::listeners(std::string_view window) const {
  std::lock_guard guard(lock_);
  const auto found = by_window_.find(window);
  if (found == by_window_.end()) return {};
  return found->second;
}

void ListenerRegistry::clear(std::string_view window) {
  std::lock_guard guard(lock_);
  if (const auto found = by_window_.find(window); found != by_window_.end()) {
    by_window_.erase(found);
  }
}

}  // namespace tarnwick
