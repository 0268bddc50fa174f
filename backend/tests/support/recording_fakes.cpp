// Fakes for the core's tests: an emitter that records the pieces of its streams, a caller and
// an output that record what commands hand them, and a spawner that keeps the tasks.
#include "tests/support/recording_fakes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace tarnwick::testing {

// A stream of the recording emitter: ready once the page took every piece sent so far.
class RecordingEmitter::Stream final : public EventStream {
 public:
  // Keeps only a reference, so the emitter must outlive its streams.
  Stream(RecordingEmitter& emitter, std::string name) : emitter_(emitter), name_(std::move(name)) {}
  // The counts belong to the emitter, not to one stream: with three pieces sent and two taken,
  // every stream of this emitter is unready, whichever of them sent the third.
  bool ready() const override {
    std::lock_guard guard(emitter_.lock_);
    return emitter_.taken_ == emitter_.pieces_.size();
  }
  bool wait_until_ready(std::chrono::milliseconds patience) override {
    {
      // ready() takes this lock itself, so the guard's block has to end before it is called.
      std::lock_guard guard(emitter_.lock_);
      ++emitter_.waits_;
      if (emitter_.takes_when_waited_for_) emitter_.taken_ = emitter_.pieces_.size();
    }
    if (ready()) return true;
    // A page that does not take the piece: a moment passes, as it would waiting for one.
    std::this_thread::sleep_for(std::min(patience, std::chrono::milliseconds(1)));
    return ready();
  }
  std::optional<std::string> send(PageValue piece, bool last) override {
    std::lock_guard guard(emitter_.lock_);
    // A refused piece is not recorded, so pieces() shows only what was sent successfully.
    if (auto failure = emitter_.failure()) return failure;
    emitter_.pieces_.push_back({name_, std::move(piece), last});
    // Marks everything sent so far as taken, including pieces left from an earlier hold.
    if (!emitter_.held_) emitter_.taken_ = emitter_.pieces_.size();
    return std::nullopt;
  }

 private:
  RecordingEmitter& emitter_;
  std::string name_;
};

// Called with the lock held. Only successful sends are counted, so once the index is reached the
// count stands still and later sends keep failing. On a fresh emitter, an index of 2 lets two
// pieces through and refuses the third.
std::optional<std::string> RecordingEmitter::failure() {
  if (fail_index_ && sends_ >= *fail_index_) return fail_text_;
  ++sends_;
  return std::nullopt;
}

std::unique_ptr<EventStream> RecordingEmitter::open_stream(std::string_view name,
                                                           std::string members_json) {
  std::lock_guard guard(lock_);
  // One entry is added per opening, even for empty members, which is what lets streams() use this
  // list's size as its count.
  stream_members_.push_back(std::move(members_json));
  return std::make_unique<Stream>(*this, std::string(name));
}

void RecordingEmitter::hold_pieces(bool held) {
  std::lock_guard guard(lock_);
  // Ending the hold does not take the pieces already waiting; the next successful send,
  // take_pieces() or a wait that takes them does.
  held_ = held;
}

void RecordingEmitter::take_when_waited_for(bool takes) {
  std::lock_guard guard(lock_);
  takes_when_waited_for_ = takes;
}

std::size_t RecordingEmitter::waits() const {
  std::lock_guard guard(lock_);
  return waits_;
}

void RecordingEmitter::take_pieces() {
  std::lock_guard guard(lock_);
  taken_ = pieces_.size();
}

std::vector<SentPiece> RecordingEmitter::pieces() const {
  std::lock_guard guard(lock_);
  return pieces_;
}

std::size_t RecordingEmitter::streams() const {
  std::lock_guard guard(lock_);
  return stream_members_.size();
}

std::vector<std::string> RecordingEmitter::stream_members() const {
  std::lock_guard guard(lock_);
  return stream_members_;
}

void RecordingEmitter::fail_from(std::size_t index, std::string text) {
  std::lock_guard guard(lock_);
  // The index is compared with the sends of all streams since the emitter was made, not with those
  // after this call.
  fail_index_ = index;
  fail_text_ = std::move(text);
}

void RecordingCaller::answer(std::uint32_t callback_id, PageValue value) {
  std::lock_guard guard(lock_);
  answers_.push_back({callback_id, std::move(value.text), value.form});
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

std::optional<std::string> RecordingCaller::emit_to_page(std::string_view name,
                                                         std::string_view payload_json) {
  EmittedEvent event{std::string(name), std::string(payload_json)};
  std::function<void(const EmittedEvent&)> listener;
  {
    std::lock_guard guard(lock_);
    page_events_.push_back(event);
    // The listener is copied under the lock and called after its release, so it may call
    // page_events() or on_page_event() itself. The event is stored first, so the listener already
    // finds it there.
    listener = page_listener_;
  }
  if (listener) listener(event);
  return std::nullopt;
}

std::vector<EmittedEvent> RecordingCaller::page_events() const {
  std::lock_guard guard(lock_);
  return page_events_;
}

void RecordingCaller::on_page_event(std::function<void(const EmittedEvent&)> listener) {
  std::lock_guard guard(lock_);
  page_listener_ = std::move(listener);
}

void RecordingSpawner::run_all() {
  // Both lists are emptied before anything runs. A task or walk spawned meanwhile lands in the
  // fresh lists and waits for the next run_all(), instead of changing a vector being looped over.
  auto tasks = std::move(tasks_);
  tasks_.clear();
  auto walks = std::move(walks_);
  walks_.clear();
  for (auto& task : tasks) task();
  for (auto& walk : walks) walk();
}

CommandCall make_call(std::string name, std::string_view args_json,
                      std::shared_ptr<RecordingCaller> caller) {
  rapidjson::Document args;
  args.Parse(args_json.data(), args_json.size());
  // The reply gets its own copy of the pointer here, before the next line moves `caller` away.
  CommandReply reply(caller, kSuccessId, kFailureId);
  return CommandCall{std::move(name), std::move(args), std::move(caller), std::move(reply)};
}

std::vector<FileData> joined_records(const std::vector<SentPiece>& pieces) {
  std::vector<FileData> joined;
  for (const SentPiece& sent : pieces) {
    // These expectations do not end the test: a piece that cannot be read is reported and left
    // out, and the rest are still joined.
    EXPECT_EQ(sent.piece.form, ValueForm::compact_records);
    const auto records = read_compact_records(sent.piece.text);
    EXPECT_TRUE(records) << sent.piece.text;
    if (records) joined.insert(joined.end(), records->begin(), records->end());
  }
  return joined;
}

const std::vector<FileData>& awkward_records() {
  static const std::vector<FileData> records = [] {
    // The details below address these rows by position, so a new row belongs at the end; one put
    // in between would shift them onto other records.
    std::vector<FileData> rows = {
        {"notes.txt", "/home/ann/notes.txt", EntryKind::file, false},
        {".profile", "/home/ann/.profile", EntryKind::file, true},
        {"docs", "/home/ann/docs", EntryKind::dir, false},
        {".cache", "/home/ann/.cache", EntryKind::dir, true},
        {"pipe", "/home/ann/docs/pipe", EntryKind::unknown, false},
        {".sock", "/home/ann/docs/.sock", EntryKind::unknown, true},
        {"back home", "/home/ann/back home", EntryKind::file, false},
        {"ERROR", "ERROR", EntryKind::file, false, "/home/ann/bad\xFF\xFE name"},
        {"", "/home/ann/trailing/", EntryKind::dir, false},
        {"it's \"q\" \\ \n\r\t\x01\x1F</script>", "/x/it's \"q\" \\ \n\r\t\x01\x1F</script>",
         EntryKind::file, false},
        {"caf\xC3\xA9 \xE2\x80\xA8\xE2\x80\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
         "/x/caf\xC3\xA9 \xE2\x80\xA8\xE2\x80\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
         EntryKind::file, false},
        {"a/b", "/elsewhere/entirely", EntryKind::file, false},
        {"ann", "/home/ann", EntryKind::dir, false},
    };
    // Details of every shape: none, zero, the largest, before 1970, and types shared by rows,
    // one of them with a MIME type that needs escaping.
    const ContentType& text = intern_content_type("text/plain", BroadKind::text);
    const ContentType& folder = intern_content_type("inode/directory", BroadKind::folder);
    const ContentType& odd = intern_content_type("x-odd/it's \"q\" \\ \u2028", BroadKind::unknown);
    rows[0].size = 532;
    rows[0].modified_ms = 1733234700000;
    rows[0].type = &text;
    rows[1].size = 0;
    rows[1].modified_ms = -86400000;
    rows[1].type = &text;
    rows[2].size = 4096;
    rows[2].modified_ms = 0;
    rows[2].type = &folder;
    // Size and time stay unset here, unlike the zeros of rows 1 and 2, so a writer that confuses
    // none with zero shows up.
    rows[3].type = &folder;
    rows[6].size = 18446744073709551615u;
    rows[6].modified_ms = 253402300799999;
    rows[6].type = &odd;
    rows[7].size = 12;
    rows[7].modified_ms = 1;
    rows[7].type = &text;
    rows[9].size = 1;
    rows[9].type = &text;
    // Links, one to a folder and one whose target has a type of its own.
    rows[3].is_link = true;
    rows[6].is_link = true;
    return rows;
  }();
  return records;
}

std::string records_json(const std::vector<FileData>& records) {
  std::string json = "[";
  for (const FileData& record : records) {
    // Only the opening bracket is there before the first record, so no comma leads the list; no
    // records give "[]".
    if (json.size() > 1) json += ',';
    append_json(json, record);
  }
  return json + "]";
}

std::string record_json(const FileData& record) {
  std::string json;
  append_json(json, record);
  return json;
}

}  // namespace tarnwick::testing
