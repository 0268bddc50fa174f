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
#include "core/records.hpp"

namespace tarnwick::testing {

/// One event the fake emitter was asked to send.
struct EmittedEvent {
  std::string name;
  std::string payload_json;
};

/// An emitter that records events and can be told to fail the n-th emit.
class RecordingEmitter : public EventEmitter {
 public:
  std::optional<std::string> emit_all(std::string_view name,
                                      std::string_view payload_json) override;
  /// Makes the emit with this zero-based index, and every later one, fail with `text`.
  void fail_from(std::size_t index, std::string text);
  /// The events emitted so far.
  std::vector<EmittedEvent> events() const;

 private:
  mutable std::mutex lock_;
  std::vector<EmittedEvent> events_;
  std::optional<std::size_t> fail_index_;
  std::string fail_text_;
};

/// One answer sent to a page callback.
struct RecordedAnswer {
  std::uint32_t callback_id;
  std::string json_value;
};

/// A caller that records answers instead of evaluating scripts.
class RecordingCaller : public Caller {
 public:
  RecordingCaller() : emitter_(std::make_shared<RecordingEmitter>()) {}
  void answer(std::uint32_t callback_id, std::string json_value) override;
  std::shared_ptr<EventEmitter> events() override { return emitter_; }
  void watch_folder(std::string path) override;

  /// The fake emitter behind this caller.
  RecordingEmitter& emitter() { return *emitter_; }
  /// The answers sent so far.
  std::vector<RecordedAnswer> answers() const;
  /// The folders the commands asked to watch, in order.
  std::vector<std::string> watched() const;

 private:
  std::shared_ptr<RecordingEmitter> emitter_;
  mutable std::mutex lock_;
  std::vector<RecordedAnswer> answers_;
  std::vector<std::string> watched_;
};

/// A task runtime that keeps spawned tasks until the test runs them.
class RecordingSpawner : public TaskSpawner {
 public:
  void spawn(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
  /// Runs and forgets every task spawned so far, in order.
  void run_all();
  /// How many tasks wait to be run.
  std::size_t pending() const { return tasks_.size(); }

 private:
  std::vector<std::function<void()>> tasks_;
};

/// Identifiers the fake page uses for a call's success and failure callbacks.
inline constexpr std::uint32_t kSuccessId = 11;
inline constexpr std::uint32_t kFailureId = 22;

/// A call as the bridge would make it from a JSON argument text.
CommandCall make_call(std::string name, std::string_view args_json,
                      std::shared_ptr<RecordingCaller> caller);

/// The body of an "incoming-data" event holding `data`, as a search writes it.
std::string payload_json(const std::vector<FileData>& data, bool done);

/// The JSON text of one record.
std::string record_json(const FileData& record);

}  // namespace tarnwick::testing
