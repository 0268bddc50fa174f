// Watching the folder a page shows, as the bridge sees it; the window layer supplies the
// watcher from whatever its platform offers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

/// The event a page receives when entries of its watched folder appeared, vanished or were
/// renamed; its payload is {"path": the watched path}.
inline constexpr std::string_view kFolderChangedEvent = "folder-changed";

/// Called on the window's thread, at most once per burst of changes, with the watched path.
using FolderChanged = std::function<void(const std::string& path)>;

/// Watches one folder at a time for entries that appear, vanish or are renamed.
class FolderWatcher {
 public:
  virtual ~FolderWatcher() = default;
  /// Watches `path` instead of the folder watched so far; the empty path stops watching.
  /// Callable from any thread; watching a path already watched changes nothing.
  virtual void watch(std::string path) = 0;
};

/// Makes the watcher of one page, which reports through `changed`.
using FolderWatcherFactory = std::function<std::unique_ptr<FolderWatcher>(FolderChanged changed)>;

/// The payload of a "folder-changed" event for `path`: {"path":PATH}.
std::string folder_changed_payload(std::string_view path);

/// The path to hand a path-based monitor for the folder at `path`, which the caller holds open
/// as `descriptor`: `path` itself, or, when it is too long for the system to take in one call
/// (PATH_MAX bytes or more), the descriptor's name below /proc/self/fd, which leads to the same
/// folder for as long as the descriptor stays open.
std::string monitor_path(const std::string& path, int descriptor);

/// The standard-error line for a folder that cannot be watched: "Cannot watch folder PATH: "
/// and the platform's text.
std::string watch_failure_line(std::string_view path, std::string_view detail);

}  // namespace tarnwick
