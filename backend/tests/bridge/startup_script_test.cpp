// The start-up script, with the built page runtime, and the answer, listener, event and piece
// scripts the bridge evaluates in the page, run together in node against a minimal page global.
#include "bridge/startup_script.hpp"

#include <gtest/gtest.h>

#include "bridge/page_scripts.hpp"
#include "bridge/pages.hpp"
#include "tests/bridge/node_scripts.hpp"
#include "tests/bridge/recording_page.hpp"
#include "tests/support/recording_fakes.hpp"
#include "util/base64.hpp"
#include "util/json.hpp"
#include "util/utf8.hpp"

namespace tarnwick::testing {
namespace {

const BridgeNames kNames{"4f0b2c9e-8a51-4d3e-9b7a-0c1d2e3f4a5b",
                         "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d",
                         "3c2b1a09-8f7e-4d6c-9b5a-4e3d2c1b0a9f"};

std::string run_page(const std::string& body, std::string_view first_call = "") {
  return run_in_node(page_prelude(kNames, first_call) + body);
}

class StartupScriptTest : public ::testing::Test {};

// The page's own bridge client, ipc.js, loaded into the page; `call` invokes a command and
// records how it settles in `answers`, `settled()` lets the promises' reactions run.
std::string page_call() {
  return "globalThis.window = globalThis;\n"
         "(async () => {\n"
         "const { invoke } = await import(" +
         json_string("file://" + ipc_module_path()) +
         ");\n"
         "const answers = [];\n"
         "const call = (cmd, args = {}) => invoke(cmd, args).then(\n"
         "  (value) => answers.push([cmd, 'resolved', value]),\n"
         "  (value) => answers.push([cmd, 'rejected', value]));\n"
         "const settled = () => new Promise((resolve) => setImmediate(resolve));\n"
         "const sent = () => posted.map((text) => JSON.parse(text));\n";
}

// The early call's answer, as the backend would send it, to the callback it names.
std::string answer_early(bool resolved, std::string_view value) {
  return std::string(
             "{const [early] = sent();\n"
             "eval(answerScript(early.") +
         (resolved ? "callback" : "error") + ", " + json_string(value) + "));}\n";
}

TEST_F(StartupScriptTest, TheFirstCallGoesAtDocumentStartAndAnswersThePagesOwnFirstCall) {
  const std::string answer_script_js =
      "const answerScript = (id, value) => " +
      json_string(answer_script(kNames, 4294967295u, "@VALUE@")) +
      ".replace('4294967295', String(id)).replace('@VALUE@', value);\n";
  struct Row {
    const char* order;
    bool resolved;
    bool answer_first;
  };
  for (const Row& row : {Row{"answer first", true, true}, Row{"call first", true, false},
                         Row{"refused", false, true}}) {
    std::string script = page_call() + answer_script_js + "print(sent().map(({ cmd }) => cmd));\n";
    const std::string answer = answer_early(row.resolved, row.resolved ? R"({"a":1})" : R"("no")");
    if (row.answer_first) script += answer;
    script += "call(\"open_root\");\nawait settled();\nprint([sent().length, answers]);\n";
    if (!row.answer_first) script += answer;
    // Later calls, and a first call with arguments, go to the backend as always.
    script +=
        "call(\"open_root\");\ncall(\"open_dir\", { fullPath: \"/\" });\nawait settled();\n"
        "print([answers, sent().slice(1).map(({ cmd }) => cmd)]);\n})();\n";
    const std::string settled =
        row.resolved ? R"(["open_root","resolved",{"a":1}])" : R"(["open_root","rejected","no"])";
    EXPECT_EQ(run_page(script, "open_root"),
              "[\"open_root\"]\n[1," + std::string(row.answer_first ? "[" + settled + "]" : "[]") +
                  "]\n[[" + settled + "],[\"open_root\",\"open_dir\"]]\n")
        << row.order;
  }
  // Without a first call nothing is sent at start.
  EXPECT_EQ(run_page("print(posted);\n"), "[]\n");
}

TEST_F(StartupScriptTest, TwoListenersReceiveEachEventLaterRegisteredFirstWithTheirOwnIds) {
  const std::string output = run_page(
      R"js(
const seen = [];
window._100 = (event) => seen.push(["first", event.id, event.event, event.windowLabel, event.payload]);
window._200 = (event) => seen.push(["second", event.id, event.event, event.windowLabel, event.payload]);
)js" + listen_script(kNames, {"incoming-data", std::nullopt, 1, 100}) +
      ";\n" + listen_script(kNames, {"incoming-data", std::nullopt, 2, 200}) + ";\n" +
      event_script(kNames, R"("incoming-data")", "null", R"({"data":[1],"done":false})") + ";\n" +
      event_script(kNames, R"("other")", "null", "null") + ";\n" + R"js(
print(seen);
const table = window[")js" +
      kNames.listener_table + R"js("];
print([Object.getPrototypeOf(table), Object.keys(window).includes(")js" +
      kNames.listener_table + R"js(")]);
)js");
  EXPECT_EQ(
      output,
      R"([["second",2,"incoming-data",null,{"data":[1],"done":false}],["first",1,"incoming-data",null,{"data":[1],"done":false}]])"
      "\n[null,false]\n");
}

TEST_F(StartupScriptTest, UnlistenRemovesOnlyTheNamedListener) {
  const std::string output = run_page(
      R"js(
const seen = [];
window._1 = (event) => seen.push("one");
window._2 = (event) => seen.push("two");
)js" + unlisten_script(kNames, "e", 5) +
      ";\n" +  // nothing to remove yet
      listen_script(kNames, {"e", std::nullopt, 11, 1}) + ";\n" +
      listen_script(kNames, {"e", std::nullopt, 12, 2}) + ";\n" +
      unlisten_script(kNames, "e", 999) + ";\n" + unlisten_script(kNames, "e", 12) + ";\n" +
      event_script(kNames, R"("e")", "null", "0") + ";\n" + "print([seen, typeof window._2]);\n");
  EXPECT_EQ(output, "[[\"one\"],\"function\"]\n");
}

TEST_F(StartupScriptTest, LargePayloadsArriveWholeThroughTheParser) {
  std::string data;
  for (int i = 0; i < 400; ++i) {
    data += std::string(data.empty() ? "" : ",") + "{\"name\":\"it's \\\\ " + std::to_string(i) +
            "\xE2\x80\xA8\"}";
  }
  const std::string payload = "{\"data\":[" + data + "],\"done\":false}";
  ASSERT_GT(payload.size(), 10240u);
  const std::string script = event_script(kNames, R"("incoming-data")", "null", payload);
  EXPECT_NE(script.find(",null,JSON.parse('"), std::string::npos);
  const std::string output = run_page(
      "window._1 = (event) => print([event.payload.data.length, event.payload.data[399].name]);\n" +
      listen_script(kNames, {"incoming-data", std::nullopt, 1, 1}) + ";\n" + script + ";\n");
  EXPECT_EQ(output, "[400,\"it's \\\\ 399\u2028\"]\n");
}

// The bytes of a text in hexadecimal, to carry any text into a script unchanged.
std::string hex_of(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// `count` records cycling through the awkward ones, with names made distinct.
std::vector<FileData> many_records(std::size_t count, std::string_view tag = "") {
  std::vector<FileData> records;
  for (std::size_t i = 0; i < count; ++i) {
    FileData record = awkward_records()[i % awkward_records().size()];
    const std::string suffix = std::string(tag) + std::to_string(i);
    record.name += suffix;
    record.full_path += suffix;
    records.push_back(std::move(record));
  }
  return records;
}

std::string compact_text(const std::vector<FileData>& records) {
  CompactRecords compact;
  for (const FileData& record : records) compact.add(record);
  return compact.take();
}

// The value as the page receives it equals JSON.parse of the plain JSON text, as the plain
// answer would give it (invalid UTF-8 repaired the same way), in both transports: written
// into the script when small, as the function's argument when large.
TEST_F(StartupScriptTest, CompactValuesExpandToExactlyThePlainValue) {
  std::vector<FileData> odd = {{"bad\xFF\xFE", "/x/bad\xFF\xFE", EntryKind::file, false},
                               {"ERROR", "ERROR", EntryKind::dir, false, "/x/\xFF/\xFE"}};
  const std::string path = "/home/ann \xE2\x80\xA8 'q'";
  const struct {
    const char* name;
    std::vector<FileData> records;
    bool large;
    std::string path;
  } rows[] = {
      {"awkward rows", awkward_records(), false, path},
      {"many awkward rows", many_records(600), true, path},
      {"invalid UTF-8", odd, false, path},
      {"invalid UTF-8 in the listed path", odd, false, "/x/\xFF"},
      {"no rows", {}, false, path},
  };
  for (const auto& row : rows) {
    const OpenDirReturn listing{row.path, row.records};
    const std::string records = compact_text(row.records);
    const std::string listing_text =
        R"({"current_path":)" + json_string(listing.current_path) + R"(,"file_data":)" + records +
        (is_valid_utf8(row.path) ? ""
                                 : R"(,"current_path_bytes":")" + base64_encode(row.path) + "\"") +
        "}";
    const struct {
      PageValue value;
      std::string plain;
    } values[] = {{{listing_text, ValueForm::compact_listing}, to_json(listing)},
                  {{records, ValueForm::compact_records}, records_json(row.records)}};
    for (const auto& [value, plain] : values) {
      const PageScript script = answer_script(kNames, 7, value);
      EXPECT_EQ(script.text.has_value(), row.large) << row.name;
      auto page = std::make_shared<RecordingPage>();
      run_script(*page, script);
      const std::string output =
          run_page("const expected = JSON.stringify(JSON.parse(Buffer.from('" +
                   hex_of(to_utf8_lossy(plain)) +
                   "', 'hex').toString()));\n"
                   "window._7 = (received) => print(JSON.stringify(received) === expected);\n" +
                   page->scripts().at(0) + ";\n");
      EXPECT_EQ(output, "true\n") << row.name << ": " << output.substr(0, 400);
    }
  }
}

// Sends pieces of streams through a broadcaster to a recording page, whose scripts the test
// then runs in node between its own statements.
class StreamPage {
 public:
  StreamPage()
      : page_(std::make_shared<RecordingPage>()),
        events_(kNames, std::vector<std::shared_ptr<Page>>{page_}) {}

  std::unique_ptr<EventStream> open(std::string members_json = "") {
    return events_.open_stream("incoming-data", std::move(members_json));
  }

  // The scripts of `stream`'s next piece, holding `records`.
  std::string piece(EventStream& stream, const std::vector<FileData>& records, bool last = false) {
    const std::size_t before = page_->scripts().size();
    EXPECT_FALSE(stream.send({compact_text(records), ValueForm::compact_records}, last));
    const auto scripts = page_->scripts();
    EXPECT_EQ(scripts.size(), before + 1);
    return scripts.back() + ";\n";
  }

 private:
  std::shared_ptr<RecordingPage> page_;
  EventBroadcaster events_;
};

// Records what each listener sees: its label, the delivered object's keys, the number of
// matches, the first and last name, whether the search is done.
const char* const kRecordListeners = R"js(
const seen = [];
const record = (label) => (event) => seen.push([label, Object.keys(event).join(), event.payload.data.length,
  event.payload.data[0]?.name, event.payload.data.at(-1)?.name, event.payload.done]);
window._1 = record("one");
window._2 = record("two");
)js";

// The listeners of kRecordListeners registered for "incoming-data", 11 calling _1.
std::string first_listener() {
  return std::string(kRecordListeners) +
         listen_script(kNames, {"incoming-data", std::nullopt, 11, 1}) + ";\n";
}

TEST_F(StartupScriptTest, PiecesAreJoinedInOrderAndMergedUntilTheUpdateRuns) {
  StreamPage page;
  auto stream = page.open();
  const auto records = many_records(700, "r");  // the second piece goes as an argument
  std::string script = first_listener();
  script += page.piece(*stream, {records.begin(), records.begin() + 1});
  script += "print(seen.length);\nrunTasks();\nprint(seen);\n";
  script += page.piece(*stream, {records.begin() + 1, records.begin() + 601});
  script += page.piece(*stream, {records.begin() + 601, records.end()});
  script += "runTasks();\nprint(seen.slice(1));\nprint(posted.map((text) => JSON.parse(text)));\n";
  script += page.piece(*stream, {}, true);
  script += "print(seen.slice(2));\n";
  const std::string last_name = records.back().name;
  EXPECT_EQ(run_page(script),
            "0\n"
            R"([["one","event,windowLabel,payload,id",1,"notes.txtr0","notes.txtr0",false]])"
            "\n"
            R"([["one","event,windowLabel,payload,id",700,"notes.txtr0",")" +
                last_name +
                R"(",false]])"
                "\n"
                R"([{"cmd":"__received","callback":0,"error":0,"stream":1,"piece":0},)"
                R"({"cmd":"__received","callback":0,"error":0,"stream":1,"piece":1},)"
                R"({"cmd":"__received","callback":0,"error":0,"stream":1,"piece":2}])"
                "\n"
                R"([["one","event,windowLabel,payload,id",700,"notes.txtr0",")" +
                last_name +
                R"(",true]])"
                "\n");
}

// A stream opened with members hands them to the listeners after data and done in every
// payload, its updates and its end alike; a stream without them keeps the two members.
TEST_F(StartupScriptTest, AStreamsMembersFollowDataAndDoneInEveryPayload) {
  StreamPage page;
  auto named = page.open(R"({"searchId":"s-1"})");
  auto plain = page.open();
  const auto records = many_records(3, "n");
  std::string script =
      "const seen = [];\n"
      "window._1 = (event) => seen.push([Object.keys(event.payload).join(), "
      "event.payload.searchId, event.payload.data.length, event.payload.done]);\n" +
      listen_script(kNames, {"incoming-data", std::nullopt, 11, 1}) + ";\n";
  script += page.piece(*named, {records[0]});
  script += page.piece(*plain, {records[1]});
  script += "runTasks();\n";
  script += page.piece(*named, {records[2]}, true);
  script += page.piece(*plain, {}, true);
  script += "print(seen);\n";
  EXPECT_EQ(run_page(script),
            R"([["data,done,searchId","s-1",1,false],["data,done",null,1,false],)"
            R"(["data,done,searchId","s-1",2,false],["data,done,searchId","s-1",2,true],)"
            R"(["data,done",null,1,true]])"
            "\n");
}

// Whether `text` is a version-4 UUID in its 36-character lower-case hyphenated form.
bool is_uuid_v4_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return text[14] == '4' &&
         (text[19] == '8' || text[19] == '9' || text[19] == 'a' || text[19] == 'b');
}

TEST(BridgeNamesTest, DrawsThreeDistinctVersion4Uuids) {
  const BridgeNames names = draw_bridge_names();
  EXPECT_TRUE(is_uuid_v4_text(names.listener_table)) << names.listener_table;
  EXPECT_TRUE(is_uuid_v4_text(names.event_dispatcher)) << names.event_dispatcher;
  EXPECT_TRUE(is_uuid_v4_text(names.runtime)) << names.runtime;
  EXPECT_NE(names.listener_table, names.event_dispatcher);
  EXPECT_NE(names.runtime, names.listener_table);
  EXPECT_NE(names.runtime, names.event_dispatcher);
  EXPECT_NE(draw_bridge_names().listener_table, names.listener_table);
  EXPECT_FALSE(is_uuid_v4_text("4f0b2c9e-8a51-3d3e-9b7a-0c1d2e3f4a5b"));  // version 3
  EXPECT_FALSE(is_uuid_v4_text("4f0b2c9e-8a51-4d3e-cb7a-0c1d2e3f4a5b"));  // wrong variant
  EXPECT_FALSE(is_uuid_v4_text("4F0B2C9E-8A51-4D3E-9B7A-0C1D2E3F4A5B"));  // upper case
}

// The runtime is installed under this run's names, passed in as data, and the names it
// defines cannot be replaced by the page.
TEST_F(StartupScriptTest, TheStartupScriptInstallsTheRuntimeUnderThisRunsNames) {
  const std::string output =
      run_page("const runtimeName = " + json_string(kNames.runtime) + ";\n" +
               "const dispatcherName = " + json_string(kNames.event_dispatcher) + ";\n" + R"js(
const runtime = window[runtimeName];
print([typeof runtime, Object.isFrozen(runtime), typeof window[dispatcherName],
       typeof window.TarnwickRuntime, Object.keys(window).includes(runtimeName)]);
window[runtimeName] = null;
window[dispatcherName] = null;
print([typeof window[runtimeName], typeof window[dispatcherName]]);
)js");
  EXPECT_EQ(output,
            "[\"object\",true,\"function\",\"undefined\",false]\n"
            "[\"object\",\"function\"]\n");
}

}  // namespace
}  // namespace tarnwick::testing
