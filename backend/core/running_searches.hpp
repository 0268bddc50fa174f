// The running searches of one page, each with the stop flag its walk watches, so that the page can
// stop one or all of them.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The flag a search's walk watches: once set, the walk ends at its next item.
using StopFlag = std::atomic<bool>;

/// The running searches of one page, by the identifier the page gave each, so that the page
/// can stop them, and all of them, named or not, so that they stop when the page goes away;
/// used from any thread.
class RunningSearches {
 public:
  /// Registers a search under `id` (none: a search the page did not name, which only
  /// stop_all() reaches) and returns the flag its walk watches.
  std::shared_ptr<StopFlag> add(std::optional<std::string> id);
  /// Sets the flag of every search registered under `id`; nothing when none runs.
  void stop(std::string_view id);
  /// Sets the flag of every registered search.
  void stop_all();
  /// Forgets the search that watches `flag`, once it has ended.
  void remove(const std::shared_ptr<StopFlag>& flag);
  /// How many searches are registered.
  std::size_t size() const;

 private:
  struct Entry {
    std::optional<std::string> id;
    std::shared_ptr<StopFlag> flag;
  };

  mutable std::mutex lock_;
  std::vector<Entry> entries_;  // few at a time: one per search the page still runs
};

}  // namespace tarnwick
