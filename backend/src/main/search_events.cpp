/*
 * Keeps one search's matches as a single unclosed JSON text and sends it whenever the pacing rules
 * allow. Each match is appended once; sending closes the text, emits it and cuts it open again.
 * Callers add matches, poll in between and call finish last.
 */
#include "main/search_events.hpp"

#include <utility>

#include "main/json.hpp"

namespace tarnwick {

namespace {

constexpr std::string_view kPayloadOpening = R"({"data":[)";
constexpr std::string_view kListClosing = R"(],"done":false})";
constexpr std::string_view kFinalClosing = R"(],"done":true})";

}  // namespace

SearchEvents::SearchEvents(AppHandle& app, SteadyClock clock)
    : app_(app), clock_(std::move(clock)), payload_(kPayloadOpening) {}

std::optional<std::string> SearchEvents::add_match(const FileData& record) {
  // Each record gets a fresh writer that knows nothing of earlier ones, so the comma between
  // records is added by hand.
  if (payload_.size() > kPayloadOpening.size()) payload_ += ',';
  StringOutput output(payload_);
  JsonWriter writer(output);
  write_json(writer, record);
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
    if (auto failure = send(EventKind::list)) return failure;
  }
  return send(EventKind::done);
}

std::optional<std::string> SearchEvents::send_list_if_due() {
  // Counts the closing too, so this size equals the one send() records for pacing.
  const std::size_t bytes = payload_.size() + kListClosing.size();
  const auto now = clock_();
  if (!is_list_event_due(pacing_, bytes, now - last_event_time_)) return std::nullopt;
  last_event_time_ = now;
  return send(EventKind::list);
}

std::optional<std::string> SearchEvents::send(EventKind kind) {
  const std::size_t open_length = payload_.size();
  payload_ += kind == EventKind::done ? kFinalClosing : kListClosing;
  auto failure = app_.emit_all(kSearchEventName, payload_);
  if (kind == EventKind::list) pacing_ = after_list_event(pacing_, payload_.size());
  // Drops the closing so the next match can follow: {"data":[A],"done":false} goes back to
  // {"data":[A.
  payload_.resize(open_length);
  has_unsent_matches_ = false;
  return failure;
}

}  // namespace tarnwick
