// A command call as commands see it, and the interfaces the bridge implements for them:
// `Caller`, `EventEmitter`, `EventStream`, `TaskSpawner`.
#pragma once

#include <rapidjson/document.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/records.hpp"
#include "core/running_searches.hpp"

namespace tarnwick {

class ListingLane;

/// Where a window starts: a path, shown as it is or, with `in_folder`, in its folder; with
/// `properties`, the page also shows the Properties of the path.
struct StartPlace {
  std::string path;  // absolute; empty: the home folder
  bool in_folder = false;
  bool properties = false;
};

/// One stream of events to every open page: pieces of a list that the page's bridge joins, in
/// order, into one growing list for the listeners; the bridge supplies the real one.
class EventStream {
 public:
  virtual ~EventStream() = default;
  /// True when a page has taken every piece sent so far (or none was sent yet), so that the
  /// next one can go without piling up in front of the page.
  virtual bool ready() const = 0;
  /// Waits, at most `patience`, until ready(); returns ready().
  virtual bool wait_until_ready(std::chrono::milliseconds patience) = 0;
  /// Queues the next piece, a list of records, for every open page, from any thread, without
  /// waiting for the pages; `last` ends the stream. Returns the error text when a page cannot
  /// take it.
  virtual std::optional<std::string> send(PageValue piece, bool last) = 0;
};

/// Sends events to every open page; the bridge supplies the real one.
class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  /// Opens a stream of events named `name`; each piece reaches the page's listeners as a
  /// `Payload` holding every record of the stream so far, followed by the members of
  /// `members_json`, a JSON object (or the empty text for none).
  virtual std::unique_ptr<EventStream> open_stream(std::string_view name,
                                                   std::string members_json) = 0;
};

/// The page that sent a call, as commands see it; the bridge supplies the real one.
class Caller {
 public:
  virtual ~Caller() = default;
  /// Queues, from any thread, the page-side call of callback `callback_id` with `value`.
  virtual void answer(std::uint32_t callback_id, PageValue value) = 0;
  /// Where the commands of this call send their events.
  virtual std::shared_ptr<EventEmitter> events() = 0;
  /// Queues event `name` with the JSON text `payload_json` for this page alone (a job's
  /// progress goes only to the page that started it), from any thread, without waiting;
  /// returns the error text when the page cannot take it.
  virtual std::optional<std::string> emit_to_page(std::string_view name,
                                                  std::string_view payload_json) = 0;
  /// Tells this page, by an event of its own, whenever entries of the folder `path` appear,
  /// vanish or are renamed, instead of the folder watched so far; the empty path stops
  /// watching. From any thread, without waiting.
  virtual void watch_folder(std::string path) = 0;
  /// The searches this page runs, by the identifiers it gave them.
  virtual RunningSearches& searches() = 0;
  /// This page's listings: one running, one waiting.
  virtual ListingLane& listings() = 0;
  /// The place the page's window was asked to start at, handed out once: its first listing of
  /// the start folder shows it, and every later one the home folder. Empty: the home folder.
  virtual StartPlace take_start_path() { return {}; }
};

/// Runs detached tasks off the window's thread; the bridge supplies the real one.
class TaskSpawner {
 public:
  virtual ~TaskSpawner() = default;
  /// Starts `task` on a worker and returns at once; the task runs to its end.
  virtual void spawn(std::function<void()> task) = 0;
  /// Queues `task`, a search's walk, and returns at once: walks run on workers of their own,
  /// a bounded number at a time, in the order they came, and never hold up spawn()'s tasks.
  /// Unless a runtime bounds them, it is spawn().
  virtual void spawn_walk(std::function<void()> task) { spawn(std::move(task)); }
};

/// The answering side of one call; each answer consumes it, so a call is answered once.
class CommandReply {
 public:
  CommandReply(std::shared_ptr<Caller> caller, std::uint32_t callback, std::uint32_t error)
      : caller_(std::move(caller)), callback_(callback), error_(error) {}
  CommandReply(CommandReply&&) = default;
  CommandReply& operator=(CommandReply&&) = default;
  CommandReply(const CommandReply&) = delete;
  CommandReply& operator=(const CommandReply&) = delete;

  /// Completes the page's call with `value`.
  void resolve(PageValue value) && { answer(callback_, std::move(value)); }
  /// Completes the page's call with the JSON text `json_value`.
  void resolve(std::string json_value) && { answer(callback_, {std::move(json_value)}); }
  /// Fails the page's call with the JSON text `json_value`.
  void reject(std::string json_value) && { answer(error_, {std::move(json_value)}); }

 private:
  void answer(std::uint32_t id, PageValue value) {
    if (auto caller = std::move(caller_)) caller->answer(id, std::move(value));
  }

  std::shared_ptr<Caller> caller_;
  std::uint32_t callback_;
  std::uint32_t error_;
};

/// One command message as the bridge hands it to the dispatcher.
struct CommandCall {
  std::string name;
  rapidjson::Document args;  // the call's arguments: an object of members by key
  std::shared_ptr<Caller> caller;
  CommandReply reply;
};

}  // namespace tarnwick
