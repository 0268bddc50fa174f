#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_call.hpp"
#include "core/records.hpp"

namespace tarnwick {

// Every search event carries the whole list of matches so far, so one event per match would
// send bytes that grow with the square of the matches and flood the page. Instead the list
// goes out when it has at least doubled, or after a quiet second, and only while the bytes of
// all list events stay within kListEventBudget times the latest one. The search then sends
// one closing list event with any matches still unsent (the page applies list events only)
// and the final event: in all at most 8 times the bytes of the final event.

/// The name of every search event.
inline constexpr std::string_view kSearchEventName = "incoming-data";

/// List events of a search together weigh at most this many times their latest one.
inline constexpr std::size_t kListEventBudget = 5;

/// A list that has grown to this many times the bytes last sent goes out at once.
inline constexpr std::size_t kListGrowthFactor = 2;

/// A grown list waits no longer than this for an update, while the budget allows.
inline constexpr std::chrono::nanoseconds kUpdateInterval = std::chrono::seconds(1);

/// The list events a search has sent so far.
struct PacingState {
  std::size_t events = 0;      // list events sent
  std::size_t sent_bytes = 0;  // their bytes together
  std::size_t last_bytes = 0;  // the bytes of the latest one
};

/// True when a list event of `payload_bytes` should be sent now, `since_last_event` after the
/// previous one: the first list event at once, later ones only for a grown list, by the rule
/// above.
bool is_list_event_due(const PacingState& state, std::size_t payload_bytes,
                       std::chrono::nanoseconds since_last_event);

/// The state after sending a list event of `payload_bytes`.
PacingState after_list_event(PacingState state, std::size_t payload_bytes);

/// Reads a steady clock; injected so the pacing is tested without sleeping.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

/// The "incoming-data" events of one search, paced by the rule above.
class SearchEvents {
 public:
  /// Events go to `emitter`; `clock` paces them.
  SearchEvents(EventEmitter& emitter, SteadyClock clock);

  /// Appends a match and sends the list when an event is due; returns the emitter's error text.
  std::optional<std::string> add_match(const FileData& record);

  /// Sends the list when unsent matches have waited long enough; cheap when none wait.
  std::optional<std::string> poll();

  /// Sends any unsent matches as a last list event, then the final event with `done` true.
  std::optional<std::string> finish();

 private:
  std::optional<std::string> send_list_if_due();
  std::optional<std::string> send(bool done);

  EventEmitter& emitter_;
  SteadyClock clock_;
  PayloadText payload_;
  bool has_unsent_matches_ = false;
  PacingState pacing_;
  std::chrono::steady_clock::time_point last_event_time_{};
};

}  // namespace tarnwick
