// Fakes for the core's tests: an emitter that records the pieces of its streams, a caller and
// an output that record what commands hand them, and a spawner that keeps the tasks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_call.hpp"
#include "core/listing_lane.hpp"
#include "core/records.hpp"
#include "tests/support/compact_reader.hpp"

namespace tarnwick::testing {

/// One event sent to the calling page alone: its name and payload.
struct EmittedEvent {
  std::string name;
  std::string payload_json;
};

/// One piece of a stream that the fake emitter was asked to send.
struct SentPiece {
  std::string name;
  PageValue piece;
  bool last = false;
};

/// An emitter that records events and the pieces of its streams, and can be told to fail the
/// n-th send. Its page takes every piece at once unless told to hold them.
class RecordingEmitter : public EventEmitter {
 public:
  std::unique_ptr<EventStream> open_stream(std::string_view name,
                                           std::string members_json) override;
  /// Makes the send with this zero-based index (events and pieces counted together), and every
  /// later one, fail with `text`.
  void fail_from(std::size_t index, std::string text);
  /// Whether the page holds pieces untaken (and the streams stay busy) until take_pieces().
  void hold_pieces(bool held);
  /// Whether a page that holds pieces takes them when a stream waits for it (a slow page),
  /// rather than never (a page reloaded meanwhile).
  void take_when_waited_for(bool takes);
  /// How many times a stream waited for the page.
  std::size_t waits() const;
  /// The page takes every piece sent so far.
  void take_pieces();
  /// The pieces sent so far, of every stream.
  std::vector<SentPiece> pieces() const;
  /// How many streams were opened.
  std::size_t streams() const;
  /// The payload members each stream was opened with, in order of opening.
  std::vector<std::string> stream_members() const;

 private:
  class Stream;
  std::optional<std::string> failure();

  mutable std::mutex lock_;
  std::vector<SentPiece> pieces_;
  std::size_t sends_ = 0;
  std::vector<std::string> stream_members_;
  std::size_t taken_ = 0;  // pieces taken, of all streams
  bool held_ = false;
  bool takes_when_waited_for_ = false;
  std::size_t waits_ = 0;
  std::optional<std::size_t> fail_index_;
  std::string fail_text_;
};

/// One answer sent to a page callback.
struct RecordedAnswer {
  std::uint32_t callback_id;
  std::string json_value;  // the value's text
  ValueForm form = ValueForm::json;
};

/// A caller that records answers instead of evaluating scripts.
class RecordingCaller : public Caller {
 public:
  RecordingCaller() : emitter_(std::make_shared<RecordingEmitter>()) {}
  void answer(std::uint32_t callback_id, PageValue value) override;
  std::shared_ptr<EventEmitter> events() override { return emitter_; }
  std::optional<std::string> emit_to_page(std::string_view name,
                                          std::string_view payload_json) override;
  void watch_folder(std::string path) override;
  RunningSearches& searches() override { return searches_; }
  ListingLane& listings() override { return listings_; }

  /// The fake emitter behind this caller.
  RecordingEmitter& emitter() { return *emitter_; }
  /// The answers sent so far.
  std::vector<RecordedAnswer> answers() const;
  /// The folders the commands asked to watch, in order.
  std::vector<std::string> watched() const;
  /// The events sent to this page alone, in order.
  std::vector<EmittedEvent> page_events() const;
  /// Called, outside the lock, with each event sent to this page alone (e.g. to answer a
  /// question the moment it is asked).
  void on_page_event(std::function<void(const EmittedEvent&)> listener);

 private:
  std::shared_ptr<RecordingEmitter> emitter_;
  mutable std::mutex lock_;
  std::vector<RecordedAnswer> answers_;
  std::vector<std::string> watched_;
  std::vector<EmittedEvent> page_events_;
  std::function<void(const EmittedEvent&)> page_listener_;
  RunningSearches searches_;
  ListingLane listings_;
};

/// A task runtime that keeps spawned tasks, and walks in a queue of their own, until the test
/// runs them.
class RecordingSpawner : public TaskSpawner {
 public:
  void spawn(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
  void spawn_walk(std::function<void()> task) override { walks_.push_back(std::move(task)); }
  /// Runs and forgets every task and walk spawned so far, tasks first, each in order.
  void run_all();
  /// How many tasks, walks included, wait to be run.
  std::size_t pending() const { return tasks_.size() + walks_.size(); }
  /// How many walks wait to be run.
  std::size_t pending_walks() const { return walks_.size(); }

 private:
  std::vector<std::function<void()>> tasks_;
  std::vector<std::function<void()>> walks_;
};

/// Identifiers the fake page uses for a call's success and failure callbacks.
inline constexpr std::uint32_t kSuccessId = 11;
inline constexpr std::uint32_t kFailureId = 22;

/// A call as the bridge would make it from a JSON argument text.
CommandCall make_call(std::string name, std::string_view args_json,
                      std::shared_ptr<RecordingCaller> caller);

/// The records of pieces in the compact form, joined in order; fails the test for a piece in
/// any other form.
std::vector<FileData> joined_records(const std::vector<SentPiece>& pieces);

/// Records that the compact form must carry exactly: every kind with and without the dot flag,
/// texts that need escapes (quotes, backslashes, control characters, U+2028 and U+2029, text
/// beyond Latin-1), a listing's "ERROR" row, the empty name of a start path ending in "/", a
/// parent that comes back after another, and a full path that does not end in its name.
const std::vector<FileData>& awkward_records();

/// The plain JSON of a list of records.
std::string records_json(const std::vector<FileData>& records);

/// The JSON text of one record.
std::string record_json(const FileData& record);

}  // namespace tarnwick::testing
