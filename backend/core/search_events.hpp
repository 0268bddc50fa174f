#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_call.hpp"
#include "core/records.hpp"

namespace tarnwick {

/// The name of every search event.
inline constexpr std::string_view kSearchEventName = "incoming-data";

/// The "incoming-data" events of one search, as one stream whose pieces carry each match once.
/// A piece holds the matches found since the piece before it, in the compact form, and goes out
/// only once the page has taken that piece: matches found meanwhile wait and go together, so
/// the page never has more than one piece of a search in front of it however fast the walk
/// finds matches, and the walk itself never waits. Only the matches not yet sent are kept.
class SearchEvents {
 public:
  /// Opens the search's stream on `emitter`.
  explicit SearchEvents(EventEmitter& emitter);

  /// Adds a match and sends what waits when the page is ready; returns the emitter's error text.
  std::optional<std::string> add_match(const FileData& record);

  /// Sends what waits when the page has become ready; cheap when nothing waits.
  std::optional<std::string> poll();

  /// Sends the last piece, with every match still waiting (possibly none), which ends the
  /// stream whether or not the page took the piece before it.
  std::optional<std::string> finish();

 private:
  std::optional<std::string> send_if_ready();
  std::optional<std::string> send(bool last);

  std::unique_ptr<EventStream> stream_;
  CompactRecords unsent_;
};

}  // namespace tarnwick
