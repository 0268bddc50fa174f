#include "core/search_events.hpp"

#include <utility>

namespace tarnwick {

bool is_list_event_due(const PacingState& state, std::size_t payload_bytes,
                       std::chrono::nanoseconds since_last_event) {
  if (state.events == 0) return true;
  if (payload_bytes <= state.last_bytes) return false;
  if (state.sent_bytes + payload_bytes > kListEventBudget * payload_bytes) return false;
  return payload_bytes >= kListGrowthFactor * state.last_bytes ||
         since_last_event >= kUpdateInterval;
}

PacingState after_list_event(PacingState state, std::size_t payload_bytes) {
  ++state.events;
  state.sent_bytes += payload_bytes;
  state.last_bytes = payload_bytes;
  return state;
}

SearchEvents::SearchEvents(EventEmitter& emitter, SteadyClock clock)
    : emitter_(emitter), clock_(std::move(clock)) {}

std::optional<std::string> SearchEvents::add_match(const FileData& record) {
  payload_.add(record);
  has_unsent_matches_ = true;
  return send_list_if_due();
}

std::optional<std::string> SearchEvents::poll() {
  if (!has_unsent_matches_) return std::nullopt;
  return send_list_if_due();
}

std::optional<std::string> SearchEvents::finish() {
  if (has_unsent_matches_) {
    // The page shows list events only, so matches still unsent must go out before the end.
    if (auto failure = send(false)) return failure;
  }
  return send(true);
}

std::optional<std::string> SearchEvents::send_list_if_due() {
  const auto now = clock_();
  if (!is_list_event_due(pacing_, payload_.closed_size(false), now - last_event_time_)) {
    return std::nullopt;
  }
  last_event_time_ = now;
  return send(false);
}

std::optional<std::string> SearchEvents::send(bool done) {
  const std::string_view body = payload_.closed(done);
  auto failure = emitter_.emit_all(kSearchEventName, body);
  if (!done) pacing_ = after_list_event(pacing_, body.size());
  has_unsent_matches_ = false;
  return failure;
}

}  // namespace tarnwick
