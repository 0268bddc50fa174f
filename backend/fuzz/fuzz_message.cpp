// Feeds arbitrary bytes to the bridge as one message posted by the page: parsing, sorting, the
// Event service, the refusal of plugin calls and the command handler, with a page that records
// the scripts it is given. Checks that a call is answered at most once, through one of its own
// callbacks, with a script the page can run and a value that is JSON.
//
// Commands list and search only a small tree in a temporary folder (see fuzz_tree.hpp); a
// search whose start may lead out of that tree is dropped unrun, like a search abandoned at exit.

#include <rapidjson/document.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.hpp"
#include "bridge/message.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/pages.hpp"
#include "core/commands.hpp"
#include "core/file_commands.hpp"
#include "core/trash_commands.hpp"
#include "fuzz/fuzz_tree.hpp"
#include "fuzz/recorded_scripts.hpp"
#include "tests/bridge/recording_page.hpp"
#include "tests/support/compact_reader.hpp"
#include "util/utf8.hpp"

namespace tarnwick::fuzzing {

namespace {

constexpr std::string_view kPageAddress = "tarnwick://localhost/index.html";

const BridgeNames& names() {
  static const BridgeNames fixed{"0d5e8a51-54b9-4f5e-9b0a-6f1c9d0e2a11",
                                 "7c1f0e2d-3a4b-4c5d-8e6f-0a1b2c3d4e5f",
                                 "5b4a3928-1706-4e5d-8c4b-3a2918070f6e"};
  return fixed;
}

// A task runtime that keeps spawned tasks so that the harness decides whether they run.
class HeldTasks final : public TaskSpawner {
 public:
  void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  std::vector<std::function<void()>> tasks;
};

[[noreturn]] void fail(std::string_view what, std::string_view detail) {
  constexpr std::size_t kShown = 4000;
  std::fprintf(stderr, "fuzz_message: %.*s\n  %.*s%s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(std::min(detail.size(), kShown)), detail.data(),
               detail.size() > kShown ? "..." : "");
  std::abort();
}

void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) fail(what, detail);
}

// Parses backend-written JSON text, which must also be valid UTF-8.
std::optional<rapidjson::Document> parse_json(std::string_view text) {
  rapidjson::Document document;
  document.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
  if (document.HasParseError()) return std::nullopt;
  return document;
}

bool is_json_string(std::string_view text) {
  const auto document = parse_json(text);
  return document && document->IsString();
}

std::string string_of(const rapidjson::Value& value) {
  return std::string(value.GetString(), value.GetStringLength());
}

// One piece of a search's stream: its matches, each a record whose path holds the query.
std::size_t check_piece(std::string_view compact, std::string_view query) {
  const auto records = testing::read_compact_records(compact);
  require(records.has_value(), "a piece holds records in the compact form", compact);
  for (const FileData& record : *records) {
    require(record.full_path.find(query) != std::string::npos, "a match's path holds the query",
            record.full_path);
    require(record.full_path.ends_with(record.name) && !record.is_dot_file,
            "a match is a search record", record.full_path);
  }
  return records->size();
}

// Every script must be one the bridge writes, in valid UTF-8: the page drops a script that is
// not, and with it the answer it carries.
std::vector<RecordedScript> read_scripts(const testing::RecordingPage& page) {
  std::vector<RecordedScript> read;
  for (const std::string& script : page.scripts()) {
    require(is_valid_utf8(script), "a script is valid UTF-8", script);
    RecordedScript recorded = read_script(names(), script);
    require(recorded.kind != ScriptKind::unknown, "a script has a known shape", script);
    if (recorded.kind == ScriptKind::answer) {
      require(parse_json(recorded.value).has_value(), "an answer's value is JSON", script);
      if (recorded.form == ValueForm::compact_listing) {
        require(testing::read_compact_listing(recorded.value).has_value(),
                "a compact listing reads back", script);
      }
    }
    if (recorded.kind == ScriptKind::console_error) {
      require(is_json_string(recorded.value), "a console error shows a JSON string", script);
    }
    read.push_back(std::move(recorded));
  }
  return read;
}

// The one answer among the scripts, checked to go to one of the message's callbacks.
std::optional<RecordedScript> only_answer(const std::vector<RecordedScript>& scripts,
                                          const IpcMessage& message) {
  std::optional<RecordedScript> answer;
  for (const RecordedScript& script : scripts) {
    if (script.kind != ScriptKind::answer) continue;
    require(!answer, "a call is answered at most once", script.value);
    require(script.callback_id == message.callback || script.callback_id == message.error,
            "an answer goes to one of the call's callbacks");
    answer = script;
  }
  return answer;
}

// Whether the answer resolved the call (as opposed to rejecting it); calls whose two
// identifiers are equal cannot be told apart and count as neither.
bool resolved(const RecordedScript& answer, const IpcMessage& message) {
  return message.callback != message.error && answer.callback_id == message.callback;
}
bool rejected(const RecordedScript& answer, const IpcMessage& message) {
  return message.callback != message.error && answer.callback_id == message.error;
}

void check_rejection_text(const RecordedScript& answer, const IpcMessage& message) {
  if (rejected(answer, message)) {
    require(is_json_string(answer.value), "a refusal is a JSON string", answer.value);
  }
}

void check_event_service(const std::vector<RecordedScript>& scripts, const IpcMessage& message,
                         const RecordedScript& answer) {
  if (message.callback == message.error) return;
  if (rejected(answer, message)) {
    require(scripts.size() == 1, "a refused service call only answers");
    return;
  }
  const rapidjson::Value& request = message.args.FindMember("message")->value;
  const std::string operation = string_of(request.FindMember("cmd")->value);
  const std::string event = string_of(request.FindMember("event")->value);
  require(is_valid_event_name(event), "a name written into the page passed the rule", event);
  require(scripts.size() == 2 && scripts[1].kind == ScriptKind::answer,
          "the page's listener table changes before the answer");
  if (operation == "listen") {
    require(scripts[0].kind == ScriptKind::listen, "listen registers in the page");
    const auto identifier = parse_json(answer.value);
    require(identifier->IsUint(), "listen answers with the event identifier", answer.value);
    const rapidjson::Value& label = request.FindMember("windowLabel")->value;
    require(label.IsNull() || is_valid_event_name(string_of(label)),
            "a label written into the page passed the rule");
    const std::string label_text = label.IsString() ? string_of(label) : std::string();
    const ListenerSpec listener{
        event, label.IsString() ? std::optional<std::string_view>(label_text) : std::nullopt,
        identifier->GetUint(), request.FindMember("handler")->value.GetUint()};
    require(scripts[0].script == listen_script(names(), listener),
            "the listen script is the one for the request", scripts[0].script);
  } else {
    require(operation == "unlisten" && answer.value == "null" &&
                scripts[0].script ==
                    unlisten_script(names(), event, request.FindMember("eventId")->value.GetUint()),
            "unlisten removes in the page and answers null", scripts[0].script);
  }
}

// Runs a held search when it cannot leave the tree, then checks its events and its answer; a
// search with arguments it cannot use is refused by its task, with nothing else.
void check_search(testing::RecordingPage& page, HeldTasks& tasks, const IpcMessage& message) {
  std::optional<std::string> query, path;
  bool usable_name = true;
  if (message.args.IsObject()) {
    const auto q = message.args.FindMember("q");
    const auto p = message.args.FindMember("path");
    const auto id = message.args.FindMember("searchId");
    if (q != message.args.MemberEnd() && q->value.IsString()) query = string_of(q->value);
    if (p != message.args.MemberEnd() && p->value.IsString()) path = string_of(p->value);
    usable_name = id == message.args.MemberEnd() || id->value.IsString();
  }
  require(tasks.tasks.size() == 1 && page.scripts().empty(),
          "a search is handed to the task runtime unanswered");
  if (!query || !path || !usable_name) {
    tasks.tasks.front()();
    const auto scripts = read_scripts(page);
    const auto answer = only_answer(scripts, message);
    require(answer.has_value() && scripts.size() == 1 && !resolved(*answer, message),
            "a search without usable arguments is only refused");
    check_rejection_text(*answer, message);
    return;
  }
  if (!search_stays_in_tree(*path)) return;
  tasks.tasks.front()();

  const auto scripts = read_scripts(page);
  const auto answer = only_answer(scripts, message);
  require(answer.has_value() && scripts.back().kind == ScriptKind::answer,
          "a search that ran to its end is answered last");
  // The page never says it took a piece, so a search sends its first match at once and the
  // rest with its last piece.
  std::optional<bool> ended;
  std::size_t pieces = 0;
  for (std::size_t i = 0; i + 1 < scripts.size(); ++i) {
    require(scripts[i].kind == ScriptKind::piece && query.has_value(),
            "a search sends only pieces before its answer");
    require(ended != true, "nothing follows the last piece");
    require(scripts[i].place.piece == pieces++, "pieces are numbered in order");
    const std::size_t matches = check_piece(scripts[i].value, *query);
    require(scripts[i].place.last || matches == 1, "a piece before the last holds the first match");
    ended = scripts[i].place.last;
  }
  require(pieces <= 2, "a search waits for the page after its first piece");
  if (resolved(*answer, message)) {
    require(answer->value == "null" && ended == true,
            "a finished search sends its last piece, then answers null", answer->value);
  }
  check_rejection_text(*answer, message);
}

void check_message(std::string_view text) {
  auto page = std::make_shared<testing::RecordingPage>();
  auto events =
      std::make_shared<EventBroadcaster>(names(), std::vector<std::shared_ptr<Page>>{page});
  auto caller = std::make_shared<PageCaller>(page, events);
  HeldTasks tasks;
  Bridge bridge(dispatch_command, tasks);
  bridge.receive(caller, kPageAddress, text);

  auto parsed = parse_ipc_message(text);
  if (!parsed.ok()) {
    const auto scripts = read_scripts(*page);
    require(
        scripts.size() == 1 && scripts[0].kind == ScriptKind::console_error && tasks.tasks.empty(),
        "a message that does not parse only writes a console error");
    return;
  }
  const IpcMessage& message = parsed.value();
  const MessageKind kind = classify_message(message);
  if (kind == MessageKind::command && message.cmd == "search_files") {
    return check_search(*page, tasks, message);
  }

  // The file and Trash commands write to disk: a task one of them hands on is never run here;
  // their refusals and the answers they give at once are checked as any other's.
  if (kind == MessageKind::command &&
      (is_file_command(message.cmd) || is_trash_command(message.cmd)) && !tasks.tasks.empty()) {
    require(tasks.tasks.size() == 1 && page->scripts().empty(),
            "a file command is handed to the task runtime unanswered");
    return;
  }

  const bool known_command =
      kind == MessageKind::command &&
      (message.cmd == "open_root" || message.cmd == "open_dir" || message.cmd == "open_file");
  if (known_command && tasks.tasks.empty()) {
    // A listing whose path is refused is answered at once, without a task.
    require(message.cmd == "open_dir" && page->scripts().size() == 1,
            "a command is handed to the task runtime unanswered");
  } else if (known_command) {
    require(tasks.tasks.size() == 1 && page->scripts().empty(),
            "a command is handed to the task runtime unanswered");
    tasks.tasks.front()();
  } else {
    require(tasks.tasks.empty(), "only a known command runs as a task");
  }

  const auto scripts = read_scripts(*page);
  const auto answer = only_answer(scripts, message);
  if (kind == MessageKind::page_loaded || kind == MessageKind::piece_taken) {
    require(scripts.empty(), "a notice from the page is not answered");
    return;
  }
  require(answer.has_value(), "every call but a search is answered once its task has run");
  check_rejection_text(*answer, message);
  switch (kind) {
    case MessageKind::plugin:
      require(!resolved(*answer, message) && scripts.size() == 1, "a plugin call is refused");
      return;
    case MessageKind::service:
      return check_event_service(scripts, message, *answer);
    case MessageKind::command:
      require(scripts.size() == 1, "a command only answers");
      if (resolved(*answer, message) && message.cmd == "open_file") {
        fail("no launcher can start in the fuzzer, so open_file fails", answer->value);
      }
      return;
    case MessageKind::page_loaded:
    case MessageKind::piece_taken:
      return;
  }
}

}  // namespace

}  // namespace tarnwick::fuzzing

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tarnwick::fuzzing::enter_fuzz_tree(argc, argv);
  // The commands' own lines (logins, walked paths) would drown the fuzzer's.
  const int null_output = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_output >= 0) dup2(null_output, STDOUT_FILENO);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnwick::fuzzing::check_message(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
