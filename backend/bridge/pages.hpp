#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/folder_watch.hpp"
#include "bridge/startup_script.hpp"
#include "core/command_call.hpp"

namespace tarnwick {

/// A window's page as the bridge sees it; the window layer supplies the real one.
class Page {
 public:
  virtual ~Page() = default;
  /// The window's unique label ("main").
  virtual const std::string& label() const = 0;
  /// Queues `script` for evaluation in the page, from any thread; queued scripts run on the
  /// window's thread in queue order. False when the window can no longer take scripts.
  virtual bool evaluate(std::string script) = 0;
};

/// Sends every event to all pages of the run, as one event script shared by all.
class EventBroadcaster final : public EventEmitter {
 public:
  /// The pages are fixed for the life of the run.
  EventBroadcaster(BridgeNames names, std::vector<std::shared_ptr<Page>> pages);

  /// Queues the event for every page; the error text for an invalid name or for the first
  /// page that cannot take it.
  std::optional<std::string> emit_all(std::string_view name,
                                      std::string_view payload_json) override;

  /// The page-global names of this run.
  const BridgeNames& names() const { return names_; }

 private:
  BridgeNames names_;
  std::vector<std::shared_ptr<Page>> pages_;
};

/// The page a call came from: answers go into it as scripts, events to every page, and the
/// changes of the folder it watches to it alone.
class PageCaller final : public Caller {
 public:
  /// `watchers` makes the page's folder watcher; without one, watching does nothing.
  PageCaller(std::shared_ptr<Page> page, std::shared_ptr<EventBroadcaster> events,
             const FolderWatcherFactory& watchers = nullptr);

  /// Queues the answer script for callback `callback_id`.
  void answer(std::uint32_t callback_id, std::string json_value) override;
  std::shared_ptr<EventEmitter> events() override { return events_; }
  void watch_folder(std::string path) override;

  /// Sends this page the "folder-changed" event for `path`.
  void folder_changed(const std::string& path);

  /// The page itself.
  Page& page() { return *page_; }
  /// The page-global names of this run.
  const BridgeNames& names() const { return events_->names(); }

 private:
  std::shared_ptr<Page> page_;
  std::shared_ptr<EventBroadcaster> events_;
  std::unique_ptr<FolderWatcher> watcher_;  // reports to this caller, which outlives it
};

}  // namespace tarnwick
