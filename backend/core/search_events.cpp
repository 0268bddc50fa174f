// The "incoming-data" stream of one search: matches gathered into pieces, sent one at a time as the
// page takes them.
#include "core/search_events.hpp"

#include <utility>

#include "util/json.hpp"

namespace tarnwick {

namespace {

std::string payload_members(const std::optional<std::string>& search_id) {
  return search_id ? "{\"searchId\":" + json_string(*search_id) + "}" : std::string();
}

}  // namespace

SearchEvents::SearchEvents(EventEmitter& emitter, const std::optional<std::string>& search_id,
                           const StopFlag* stop, std::chrono::milliseconds piece_gap)
    : stream_(emitter.open_stream(kSearchEventName, payload_members(search_id))),
      stop_(stop),
      piece_gap_(piece_gap) {}

std::optional<std::string> SearchEvents::add_match(const FileData& record) {
  open_.add(record);
  if (open_.text_size() >= kPieceBytes) full_.push_back(open_.take());
  if (auto failure = poll()) return failure;
  // The page is behind: the walk waits for it rather than piling matches up.
  while (full_.size() >= kMaxWaitingPieces && !stopped()) {
    if (!stream_->wait_until_ready(kPauseStep)) continue;
    if (auto failure = send_next()) return failure;
  }
  return std::nullopt;
}

std::optional<std::string> SearchEvents::poll() {
  if ((full_.empty() && open_.size() == 0) || !stream_->ready()) return std::nullopt;
  // A small piece waits a moment for more matches while the walk finds them.
  if (full_.empty() && !open_piece_due()) return std::nullopt;
  return send_next();
}

bool SearchEvents::open_piece_due() const {
  return !last_sent_ || open_.text_size() >= kMinPieceBytes || piece_gap_.count() == 0 ||
         std::chrono::steady_clock::now() - *last_sent_ >= piece_gap_;
}

std::optional<std::string> SearchEvents::finish() {
  bool patient = true;
  while (!full_.empty()) {
    patient = patient && stream_->wait_until_ready(kPagePatience);
    if (auto failure = send_next()) return failure;
  }
  if (patient && open_.size() > 0) stream_->wait_until_ready(kPagePatience);
  return send(open_.take(), true);
}

std::optional<std::string> SearchEvents::send_next() {
  if (full_.empty()) return send(open_.take(), false);
  std::string piece = std::move(full_.front());
  full_.pop_front();
  return send(std::move(piece), false);
}

std::optional<std::string> SearchEvents::send(std::string piece, bool last) {
  last_sent_ = std::chrono::steady_clock::now();
  return stream_->send({std::move(piece), ValueForm::compact_records}, last);
}

}  // namespace tarnwick
