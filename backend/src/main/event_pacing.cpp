/*
 * Decides when a growing list is worth sending again, from totals the caller carries between
 * events.
 */
#include "main/event_pacing.hpp"

namespace tarnwick {

bool is_list_event_due(const PacingState& state, std::size_t payload_bytes,
                       std::chrono::nanoseconds since_last_event) {
  if (state.events == 0) return true;
  if (payload_bytes <= state.last_bytes) return false;
  // Bounds the total sent, this event included: 3000 bytes sent plus 1000 now needs a budget of 4.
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

}  // namespace tarnwick
