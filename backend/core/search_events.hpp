// The "incoming-data" stream of one search: matches gathered into pieces in the compact form, sent
// as the page takes them, and the limits on how much waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_call.hpp"
#include "core/records.hpp"
#include "core/running_searches.hpp"

namespace tarnwick {

/// The name of every search event.
inline constexpr std::string_view kSearchEventName = "incoming-data";

/// A piece of a search's stream holds at most about this many bytes of matches in the compact
/// form: what the page takes in one go without stalling its window.
inline constexpr std::size_t kPieceBytes = 512 * 1024;

/// A piece smaller than this waits for more matches, unless it is the stream's first or
/// kPieceGap has passed since the piece before it: every piece costs the page and the bridge
/// a fixed amount of work, and a page that takes pieces quickly would otherwise get thousands
/// of small ones.
inline constexpr std::size_t kMinPieceBytes = 256 * 1024;

/// The longest a match waits for its piece to fill while the page is ready for it: about as
/// often as the page draws a growing list.
inline constexpr std::chrono::milliseconds kPieceGap{100};

/// While this many full pieces wait for the page, the walk pauses until the page takes one or
/// the search is stopped: a search keeps at most about this many pieces and one partly filled.
inline constexpr std::size_t kMaxWaitingPieces = 2;

/// How often a paused walk looks at its stop flag.
inline constexpr std::chrono::milliseconds kPauseStep{20};

/// After its walk, a search waits this long at most for the page to take a piece before it
/// sends the next; a page that takes none in that time (one reloaded meanwhile) gets every
/// piece still waiting at once.
inline constexpr std::chrono::milliseconds kPagePatience{3000};

/// The "incoming-data" events of one search, as one stream whose pieces carry each match once.
/// A piece holds matches found since the piece before it, in walk order, in the compact form,
/// at most about kPieceBytes of them, and goes out only once the page has taken the piece
/// before it. Matches found meanwhile wait in pieces of their own, and only those not yet sent
/// are kept; once kMaxWaitingPieces full pieces wait, the walk pauses until the page takes one
/// or the search is stopped. Once the walk is over, the waiting pieces follow one by one as the
/// page takes them, and the last piece ends the stream.
class SearchEvents {
 public:
  /// Opens the search's stream on `emitter`; when the page named the search, every payload
  /// carries that name as its member "searchId". A set `stop` ends any pause at once. A small
  /// piece waits at most `piece_gap` after the piece before it (zero: it goes when the page
  /// is ready).
  explicit SearchEvents(EventEmitter& emitter,
                        const std::optional<std::string>& search_id = std::nullopt,
                        const StopFlag* stop = nullptr,
                        std::chrono::milliseconds piece_gap = kPieceGap);

  /// Adds a match and sends a piece when the page is ready, pausing while the page is behind
  /// as described above; returns the emitter's error text.
  std::optional<std::string> add_match(const FileData& record);

  /// Sends a piece when the page has become ready; cheap when nothing waits.
  std::optional<std::string> poll();

  /// Sends every match still waiting, pacing the pieces as above, and then the last piece
  /// (possibly empty), which ends the stream.
  std::optional<std::string> finish();

 private:
  std::optional<std::string> send_next();
  bool open_piece_due() const;
  std::optional<std::string> send(std::string piece, bool last);

  bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  std::unique_ptr<EventStream> stream_;
  const StopFlag* stop_;
  std::chrono::milliseconds piece_gap_;
  std::deque<std::string> full_;  // pieces of kPieceBytes waiting, oldest first
  CompactRecords open_;           // the matches found since the last full piece
  std::optional<std::chrono::steady_clock::time_point> last_sent_;  // none before the first
};

}  // namespace tarnwick
