#include "tests/support/recording_fakes.hpp"

namespace tarnwick::testing {

std::optional<std::string> RecordingEmitter::emit_all(std::string_view name,
                                                      std::string_view payload_json) {
  std::lock_guard guard(lock_);
  if (fail_index_ && events_.size() >= *fail_index_) return fail_text_;
  events_.push_back({std::string(name), std::string(payload_json)});
  return std::nullopt;
}

void RecordingEmitter::fail_from(std::size_t index, std::string text) {
  std::lock_guard guard(lock_);
  fail_index_ = index;
  fail_text_ = std::move(text);
}

std::vector<EmittedEvent> RecordingEmitter::events() const {
  std::lock_guard guard(lock_);
  return events_;
}

void RecordingCaller::answer(std::uint32_t callback_id, std::string json_value) {
  std::lock_guard guard(lock_);
  answers_.push_back({callback_id, std::move(json_value)});
}

std::vector<RecordedAnswer> RecordingCaller::answers() const {
  std::lock_guard guard(lock_);
  return answers_;
}

void RecordingCaller::watch_folder(std::string path) {
  std::lock_guard guard(lock_);
  watched_.push_back(std::move(path));
}

std::vector<std::string> RecordingCaller::watched() const {
  std::lock_guard guard(lock_);
  return watched_;
}

void RecordingSpawner::run_all() {
  auto tasks = std::move(tasks_);
  tasks_.clear();
  for (auto& task : tasks) task();
}

CommandCall make_call(std::string name, std::string_view args_json,
                      std::shared_ptr<RecordingCaller> caller) {
  rapidjson::Document args;
  args.Parse(args_json.data(), args_json.size());
  CommandReply reply(caller, kSuccessId, kFailureId);
  return CommandCall{std::move(name), std::move(args), std::move(caller), std::move(reply)};
}

std::string payload_json(const std::vector<FileData>& data, bool done) {
  PayloadText payload;
  for (const FileData& record : data) payload.add(record);
  return std::string(payload.closed(done));
}

std::string record_json(const FileData& record) {
  std::string json;
  append_json(json, record);
  return json;
}

}  // namespace tarnwick::testing
