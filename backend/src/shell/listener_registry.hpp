#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// One page listener as the backend records it.
struct ListenerRecord {
  std::string event;
  std::optional<std::string> window_label;  // the source it wants; nothing for any source
  std::uint32_t event_id;

  bool operator==(const ListenerRecord&) const = default;
};

/// The backend's record of page listeners, per window, under its one lock; the lock is held
/// only while a record is added, removed or looked up.
class ListenerRegistry {
 public:
  /// Records a listener registered in the page of window `window`.
  void add(std::string_view window, ListenerRecord listener);
  /// Removes the listener `event_id` of `event` in window `window`; false when there is none.
  bool remove(std::string_view window, std::string_view event, std::uint32_t event_id);
  /// The listeners of window `window`, in order of registration.
  std::vector<ListenerRecord> listeners(std::string_view window) const;
  /// Forgets every listener of window `window` (its page was replaced).
  void clear(std::string_view window);

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::vector<ListenerRecord>, std::less<>> by_window_;
};

}  // namespace tarnwick
