// The pages as the bridge sees them: `Page`, which the window layer implements, answering one
// page (`PageCaller`) and sending events and streams to every page (`EventBroadcaster`).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bridge/folder_watch.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/startup_script.hpp"
#include "core/command_call.hpp"
#include "core/listing_lane.hpp"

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
  /// Queues, like evaluate(), a call of the function whose body is `body` with `text` as its
  /// one argument `s`. False when the window can no longer take scripts.
  virtual bool call(std::string body, std::string text) = 0;
  /// Asks the page, after the scripts queued before, to give back the memory its garbage
  /// holds; a page that cannot be asked ignores it.
  virtual void release_memory() {}
};

/// A stream whose pieces weigh at least this much in all asks the pages, after its last piece,
/// to give back memory: a long search's lists are garbage once the next one replaces them, and
/// the page's engine keeps them for a long while.
inline constexpr std::size_t kReleaseAfterStreamBytes = 1024 * 1024;

/// Queues `script` in `page`, evaluated or called as its form asks; false when the window can no
/// longer take scripts.
bool run_script(Page& page, PageScript script);

/// Sends every event to all pages of the run, as one event script shared by all.
class EventBroadcaster final : public EventEmitter {
 public:
  /// The pages are fixed for the life of the run.
  EventBroadcaster(BridgeNames names, std::vector<std::shared_ptr<Page>> pages);

  /// Opens a stream whose pieces go to every page as piece scripts, numbered from 0 under a
  /// stream number unique in this run, the first with `members_json`; it is ready again once a
  /// page has taken its latest piece (piece_taken()). The stream must not outlive the
  /// broadcaster.
  std::unique_ptr<EventStream> open_stream(std::string_view name,
                                           std::string members_json) override;

  /// Notes that a page has handed piece `piece` of stream `stream` to its listeners; a stream
  /// that has ended, or a piece not sent yet, changes nothing.
  void piece_taken(std::uint64_t stream, std::uint64_t piece);

  /// The page-global names of this run.
  const BridgeNames& names() const { return names_; }

 private:
  friend class BroadcastStream;
  friend class PageCaller;

  // The pieces of one stream sent and taken so far, counted from either thread; a wait for
  // the page to take them is woken under the lock.
  struct Flow {
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::uint64_t> taken{0};
    std::mutex lock;
    std::condition_variable taking;
  };

  std::optional<std::string> send_piece(std::string_view name, const StreamPlace& place,
                                        PageValue piece, std::string_view members);
  void release_memory();
  std::optional<std::string> closed_error(std::string_view name, const Page& page) const;
  void close_stream(std::uint64_t stream);

  BridgeNames names_;
  std::vector<std::shared_ptr<Page>> pages_;
  std::mutex streams_lock_;
  std::unordered_map<std::uint64_t, std::shared_ptr<Flow>> streams_;
  std::uint64_t next_stream_ = 1;
};

/// The page a call came from: answers go into it as scripts, events to every page, and the
/// changes of the folder it watches to it alone.
class PageCaller final : public Caller {
 public:
  /// `watchers` makes the page's folder watcher; without one, watching does nothing.
  PageCaller(std::shared_ptr<Page> page, std::shared_ptr<EventBroadcaster> events,
             const FolderWatcherFactory& watchers = nullptr);

  /// Queues the answer script for callback `callback_id`.
  void answer(std::uint32_t callback_id, PageValue value) override;
  std::shared_ptr<EventEmitter> events() override { return events_; }
  std::optional<std::string> emit_to_page(std::string_view name,
                                          std::string_view payload_json) override;
  void watch_folder(std::string path) override;
  RunningSearches& searches() override { return searches_; }
  ListingLane& listings() override { return listings_; }
  StartPlace take_start_path() override;

  /// Sets the place the page's window starts at (see take_start_path()).
  void start_at(StartPlace place);

  /// The folder the page shows, as it last asked to watch it; empty before its first listing.
  std::string shown_folder();

  /// Sends this page the "folder-changed" event for `path`.
  void folder_changed(const std::string& path);

  /// Stops every search this page started, named or not: its document has gone (reloaded,
  /// its web process ended, its window closed) and nobody is left to take their matches.
  void page_gone() { searches_.stop_all(); }

  /// The broadcaster behind events().
  EventBroadcaster& broadcaster() { return *events_; }

  /// The page itself.
  Page& page() { return *page_; }
  /// The page-global names of this run.
  const BridgeNames& names() const { return events_->names(); }

 private:
  std::shared_ptr<Page> page_;
  std::shared_ptr<EventBroadcaster> events_;
  std::unique_ptr<FolderWatcher> watcher_;  // reports to this caller, which outlives it
  RunningSearches searches_;                // only this page can stop its searches
  ListingLane listings_;                    // a newer listing of this page replaces an older one
  std::mutex start_lock_;
  StartPlace start_;
  std::string shown_folder_;  // under start_lock_
};

}  // namespace tarnwick
