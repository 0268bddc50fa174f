#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "main/command_call.hpp"
#include "main/event_pacing.hpp"
#include "main/file_data.hpp"

namespace tarnwick {

/// The name of every search event.
inline constexpr std::string_view kSearchEventName = "incoming-data";

/// Reads a steady clock; injected so the pacing is tested without sleeping.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

/// The "incoming-data" events of one search. Every event carries all matches so far; the
/// matches are kept as one growing JSON text, so an event costs no more than handing it over.
class SearchEvents {
 public:
  /// Events go to every window of `app`; `clock` paces them.
  SearchEvents(AppHandle& app, SteadyClock clock);

  /// Appends a match and sends the list when an event is due; returns the emitter's error text.
  std::optional<std::string> add_match(const FileData& record);

  /// Sends the list when unsent matches have waited long enough; cheap when none wait.
  std::optional<std::string> poll();

  /// Sends any unsent matches as a last list event, then the final event with `done` true.
  std::optional<std::string> finish();

 private:
  // A list event has `done` false; the final event has `done` true.
  enum class EventKind { list, done };

  std::optional<std::string> send_list_if_due();
  std::optional<std::string> send(EventKind kind);

  AppHandle& app_;
  SteadyClock clock_;
  std::string payload_;  // {"data":[ and the matches so far; closed only while being sent
  bool has_unsent_matches_ = false;
  PacingState pacing_;
  std::chrono::steady_clock::time_point last_event_time_{};
};

}  // namespace tarnwick
