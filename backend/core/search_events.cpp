#include "core/search_events.hpp"

#include <utility>

namespace tarnwick {

SearchEvents::SearchEvents(EventEmitter& emitter)
    : stream_(emitter.open_stream(kSearchEventName)) {}

std::optional<std::string> SearchEvents::add_match(const FileData& record) {
  unsent_.add(record);
  return send_if_ready();
}

std::optional<std::string> SearchEvents::poll() {
  if (unsent_.size() == 0) return std::nullopt;
  return send_if_ready();
}

std::optional<std::string> SearchEvents::finish() {
  return send(true);
}

std::optional<std::string> SearchEvents::send_if_ready() {
  if (!stream_->ready()) return std::nullopt;
  return send(false);
}

std::optional<std::string> SearchEvents::send(bool last) {
  return stream_->send({unsent_.take(), ValueForm::compact_records}, last);
}

}  // namespace tarnwick
