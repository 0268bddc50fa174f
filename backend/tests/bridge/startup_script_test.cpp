// The start-up script and the listener and event scripts the bridge evaluates in the page, run
// in node against a minimal page global.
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

// A page global with the "ipc" channel recording posted texts, a loading document, and tasks
// that run only when the test calls runTasks(); its page calls `first_call` first.
std::string page_prelude(std::string_view first_call = "") {
  return R"js(
const window = globalThis;
const posted = [];
const tasks = [];
window.MessageChannel = class {
  constructor() {
    const port1 = { onmessage: null };
    this.port1 = port1;
    this.port2 = { postMessage: (data) => tasks.push(() => port1.onmessage({ data })) };
  }
};
const runTasks = () => { while (tasks.length > 0) tasks.shift()(); };
let clock = 0;
performance.now = () => clock;
const timers = [];
window.setTimeout = (task, wait) => timers.push([clock + wait, task]);
const advance = (ms) => {
  clock += ms;
  for (const timer of timers.splice(0)) (timer[0] <= clock ? timer[1]() : timers.push(timer));
};
let onLoaded = null;
window.webkit = { messageHandlers: { ipc: { postMessage: (text) => posted.push(text) } } };
window.location = { href: "tarnwick://localhost/index.html" };
window.document = {
  readyState: "loading",
  addEventListener: (name, handler) => { if (name === "DOMContentLoaded") onLoaded = handler; },
};
const print = (value) => process.stdout.write(JSON.stringify(value) + "\n");
)js" + startup_script(kNames, first_call) +
         "\n";
}

std::string run_page(const std::string& body, std::string_view first_call = "") {
  return run_in_node(page_prelude(first_call) + body);
}

class PageScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!node_available()) GTEST_SKIP() << "node is not installed";
  }
};

TEST_F(PageScriptsTest, TheEntryFunctionPostsJsonWithMapsAsPlainObjects) {
  const std::string output = run_page(R"js(
window.__TARNWICK_IPC__({ cmd: "open_dir", callback: 1, error: 2, fullPath: "/tmp",
                          extra: new Map([["a", 1], ["b", new Map([["c", true]])]]) });
print(posted);
window.__TARNWICK_IPC__ = null;  // the entry function cannot be replaced
print(typeof window.__TARNWICK_IPC__);
)js");
  EXPECT_EQ(
      output,
      R"(["{\"cmd\":\"open_dir\",\"callback\":1,\"error\":2,\"fullPath\":\"/tmp\",\"extra\":{\"a\":1,\"b\":{\"c\":true}}}"])"
      "\n\"function\"\n");
}

// A page's call as the page's bridge client makes it: two one-shot callbacks, then the message.
const char* const kPageCall = R"js(
const answers = [];
const call = (cmd, args = {}) => {
  const [callback, error] = window.crypto.getRandomValues(new Uint32Array(2));
  const settle = (settled) => (value) => {
    delete window["_" + callback];
    delete window["_" + error];
    answers.push([cmd, settled, value]);
  };
  Object.defineProperty(window, "_" + callback, { value: settle("resolved"), configurable: true });
  Object.defineProperty(window, "_" + error, { value: settle("rejected"), configurable: true });
  window.__TARNWICK_IPC__({ cmd, callback, error, ...args });
};
const sent = () => posted.map((text) => JSON.parse(text));
)js";

// The early call's answer, as the backend would send it, to the callback it names.
std::string answer_early(bool resolved, std::string_view value) {
  return std::string(
             "{const [early] = sent();\n"
             "eval(answerScript(early.") +
         (resolved ? "callback" : "error") + ", " + json_string(value) + "));}\n";
}

TEST_F(PageScriptsTest, TheFirstCallGoesAtDocumentStartAndAnswersThePagesOwnFirstCall) {
  const std::string answer_script_js =
      "const answerScript = (id, value) => " + json_string(answer_script(123, "@VALUE@")) +
      ".replaceAll('123', String(id)).replace('@VALUE@', value);\n";
  struct Row {
    const char* order;
    bool resolved;
    bool answer_first;
  };
  for (const Row& row : {Row{"answer first", true, true}, Row{"call first", true, false},
                         Row{"refused", false, true}}) {
    std::string script =
        std::string(kPageCall) + answer_script_js + "print(sent().map(({ cmd }) => cmd));\n";
    const std::string answer = answer_early(row.resolved, row.resolved ? R"({"a":1})" : R"("no")");
    if (row.answer_first) script += answer;
    script += "call(\"open_root\");\nprint([sent().length, answers]);\n";
    if (!row.answer_first) script += answer;
    // Later calls, and a first call with arguments, go to the backend as always.
    script +=
        "call(\"open_root\");\ncall(\"open_dir\", { fullPath: \"/\" });\n"
        "print([answers, sent().slice(1).map(({ cmd }) => cmd)]);\n";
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

TEST_F(PageScriptsTest, ThePageLoadNoticeIsPostedOnceTheDocumentHasLoaded) {
  const std::string output = run_page(R"js(
print(posted.length);
onLoaded();
print(posted);
)js");
  EXPECT_EQ(
      output,
      "0\n"
      R"(["{\"cmd\":\"__initialized\",\"callback\":0,\"error\":0,\"url\":\"tarnwick://localhost/index.html\"}"])"
      "\n");
}

TEST_F(PageScriptsTest, TwoListenersReceiveEachEventLaterRegisteredFirstWithTheirOwnIds) {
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

TEST_F(PageScriptsTest, LabelsSelectListenersUnlessEitherSideIsNull) {
  const std::string output = run_page(
      R"js(
const seen = [];
window._1 = (event) => seen.push("any:" + event.windowLabel);
window._2 = (event) => seen.push("main:" + event.windowLabel);
window._3 = (event) => seen.push("other:" + event.windowLabel);
)js" + listen_script(kNames, {"e", std::nullopt, 11, 1}) +
      ";\n" + listen_script(kNames, {"e", "main", 12, 2}) + ";\n" +
      listen_script(kNames, {"e", "other", 13, 3}) + ";\n" +
      event_script(kNames, R"("e")", R"("main")", "0") + ";\n" +
      event_script(kNames, R"("e")", "null", "0") + ";\n" + "print(seen);\n");
  EXPECT_EQ(output, R"(["main:main","any:main","other:null","main:null","any:null"])"
                    "\n");
}

TEST_F(PageScriptsTest, UnlistenRemovesOnlyTheNamedListener) {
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

TEST_F(PageScriptsTest, EventNamesThatLookLikeObjectKeysStayPlainEntries) {
  const std::string output = run_page(
      R"js(
const seen = [];
window._1 = (event) => seen.push(event.event);
)js" + listen_script(kNames, {"__proto__", std::nullopt, 1, 1}) +
      ";\n" + listen_script(kNames, {"constructor", std::nullopt, 2, 1}) + ";\n" +
      event_script(kNames, R"("__proto__")", "null", "0") + ";\n" +
      event_script(kNames, R"("constructor")", "null", "0") + ";\n" +
      event_script(kNames, R"("toString")", "null", "0") + ";\n" + "print(seen);\n");
  EXPECT_EQ(output, "[\"__proto__\",\"constructor\"]\n");
}

TEST_F(PageScriptsTest, LargePayloadsArriveWholeThroughTheParser) {
  std::string data;
  for (int i = 0; i < 400; ++i) {
    data += std::string(data.empty() ? "" : ",") + "{\"name\":\"it's \\\\ " + std::to_string(i) +
            "\xE2\x80\xA8\"}";
  }
  const std::string payload = "{\"data\":[" + data + "],\"done\":false}";
  ASSERT_GT(payload.size(), 10240u);
  const std::string script = event_script(kNames, R"("incoming-data")", "null", payload);
  EXPECT_NE(script.find("payload:JSON.parse('"), std::string::npos);
  const std::string output = run_page(
      "window._1 = (event) => print([event.payload.data.length, event.payload.data[399].name]);\n" +
      listen_script(kNames, {"incoming-data", std::nullopt, 1, 1}) + ";\n" + script + ";\n");
  EXPECT_EQ(output, "[400,\"it's \\\\ 399\u2028\"]\n");
}

TEST_F(PageScriptsTest, EventsBeforeTheFirstListenerAreDropped) {
  const std::string output =
      run_page(event_script(kNames, R"("e")", "null", "0") + ";\nprint('still running');\n");
  EXPECT_EQ(output, "\"still running\"\n");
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
TEST_F(PageScriptsTest, CompactValuesExpandToExactlyThePlainValue) {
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

TEST_F(PageScriptsTest, PiecesAreJoinedInOrderAndMergedUntilTheUpdateRuns) {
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

// Listeners that take 40 ms over an update make the next one wait 40 ms after it; pieces that
// arrive meanwhile are merged into it. Every piece is reported taken as it arrives.
TEST_F(PageScriptsTest, AnUpdateWaitsAfterTheOneBeforeAsLongAsThatOneTook) {
  StreamPage page;
  auto stream = page.open();
  const auto records = many_records(4, "w");
  std::string script =
      "const seen = [];\n"
      "window._1 = (event) => { seen.push(event.payload.data.length); clock += 40; };\n" +
      listen_script(kNames, {"incoming-data", std::nullopt, 11, 1}) + ";\n(async () => {\n";
  script += page.piece(*stream, {records[0]});
  script += "runTasks();\nawait null;\nprint([seen, clock]);\n";
  script += page.piece(*stream, {records[1]});
  script += "runTasks();\n";
  script += page.piece(*stream, {records[2]});
  script += "runTasks();\nadvance(39);\nprint(seen);\nadvance(1);\nawait null;\nprint(seen);\n";
  script += page.piece(*stream, {records[3]}, true);
  script += "print([seen, posted.length]);\n})();\n";
  EXPECT_EQ(run_page(script), "[[1],40]\n[1]\n[1,3]\n[[1,3,4,4],3]\n");
}

TEST_F(PageScriptsTest, TwoInterleavedStreamsBuildTwoLists) {
  StreamPage page;
  auto a = page.open();
  auto b = page.open();
  const auto as = many_records(4, "a");
  const auto bs = many_records(4, "b");
  std::string script = first_listener();
  script += page.piece(*a, {as[0], as[1]});
  script += page.piece(*b, {bs[0]});
  script += "runTasks();\n";
  script += page.piece(*b, {bs[1], bs[2]});
  script += page.piece(*a, {as[2]});
  script += "runTasks();\n";
  script += page.piece(*a, {as[3]}, true);
  script += page.piece(*b, {bs[3]}, true);
  script += "print(seen.map(([, , length, first, last, done]) => [length, first, last, done]));\n";
  EXPECT_EQ(run_page(script),
            R"([[2,"notes.txta0",".profilea1",false],[1,"notes.txtb0","notes.txtb0",false],)"
            R"([3,"notes.txtb0","docsb2",false],[3,"notes.txta0","docsa2",false],)"
            R"([4,"notes.txta0",".cachea3",false],[4,"notes.txta0",".cachea3",true],)"
            R"([4,"notes.txtb0",".cacheb3",false],[4,"notes.txtb0",".cacheb3",true]])"
            "\n");
}

// A stream opened with members hands them to the listeners after data and done in every
// payload, its updates and its end alike; a stream without them keeps the two members.
TEST_F(PageScriptsTest, AStreamsMembersFollowDataAndDoneInEveryPayload) {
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

TEST_F(PageScriptsTest, AListenerAddedMidStreamGetsTheWholeListAtTheNextUpdate) {
  StreamPage page;
  auto stream = page.open();
  const auto records = many_records(3, "m");
  std::string script = first_listener();
  script += page.piece(*stream, {records[0], records[1]});
  script += "runTasks();\n";
  script += listen_script(kNames, {"incoming-data", std::nullopt, 12, 2}) + ";\n";
  script += page.piece(*stream, {records[2]});
  script += "runTasks();\n";
  script += page.piece(*stream, {}, true);
  script += "print(seen.map(([label, , length, , , done]) => [label, length, done]));\n";
  EXPECT_EQ(run_page(script),
            R"([["one",2,false],["two",3,false],["one",3,false],["two",3,true],["one",3,true]])"
            "\n");
}

TEST_F(PageScriptsTest, TheFinalEventCarriesTheSameArrayAsTheLastList) {
  StreamPage page;
  auto stream = page.open();
  const auto records = many_records(2, "f");
  std::string script =
      "const lists = [];\n"
      "window._1 = (event) => lists.push([event.payload.done, event.payload.data]);\n" +
      listen_script(kNames, {"incoming-data", std::nullopt, 11, 1}) + ";\n";
  script += page.piece(*stream, {records[0]});
  script += "runTasks();\n";
  // The last piece comes before the update of the one before it has run: one update for both.
  script += page.piece(*stream, {records[1]});
  script += page.piece(*stream, {}, true);
  script += "runTasks();\n";
  script +=
      "print([lists.map(([done, data]) => [done, data.length]), lists[1][1] === lists[2][1],"
      " lists[0][1] === lists[1][1]]);\n";
  EXPECT_EQ(run_page(script), "[[[false,1],[false,2],[true,2]],true,false]\n");
}

TEST_F(PageScriptsTest, AStreamWithoutRecordsOnlySaysItIsDone) {
  StreamPage page;
  auto stream = page.open();
  std::string script = first_listener();
  script += page.piece(*stream, {}, true);
  script += "runTasks();\nprint([seen, posted]);\n";
  EXPECT_EQ(run_page(script), R"([[["one","event,windowLabel,payload,id",0,null,null,true]],[]])"
                              "\n");
}

TEST_F(PageScriptsTest, APageLoadedMidStreamIgnoresThatStream) {
  StreamPage page;
  auto stream = page.open();
  page.piece(*stream, many_records(1));  // sent before this page loaded
  std::string script = first_listener();
  script += page.piece(*stream, many_records(2));
  script += "runTasks();\n";
  script += page.piece(*stream, {}, true);
  script += "runTasks();\nprint([seen, posted]);\n";
  EXPECT_EQ(run_page(script), "[[],[]]\n");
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

TEST(BridgeNamesTest, DrawsTwoDistinctVersion4Uuids) {
  const BridgeNames names = draw_bridge_names();
  EXPECT_TRUE(is_uuid_v4_text(names.listener_table)) << names.listener_table;
  EXPECT_TRUE(is_uuid_v4_text(names.event_dispatcher)) << names.event_dispatcher;
  EXPECT_NE(names.listener_table, names.event_dispatcher);
  EXPECT_NE(draw_bridge_names().listener_table, names.listener_table);
  EXPECT_FALSE(is_uuid_v4_text("4f0b2c9e-8a51-3d3e-9b7a-0c1d2e3f4a5b"));  // version 3
  EXPECT_FALSE(is_uuid_v4_text("4f0b2c9e-8a51-4d3e-cb7a-0c1d2e3f4a5b"));  // wrong variant
  EXPECT_FALSE(is_uuid_v4_text("4F0B2C9E-8A51-4D3E-9B7A-0C1D2E3F4A5B"));  // upper case
}

TEST(BridgeNamesTest, TheStartupScriptUsesThisRunsNames) {
  const std::string script = startup_script(kNames, "open_root");
  EXPECT_NE(script.find("\"" + kNames.event_dispatcher + "\""), std::string::npos);
  EXPECT_NE(script.find("\"" + kNames.listener_table + "\""), std::string::npos);
  EXPECT_NE(script.find("\"" + kNames.value_reader + "\""), std::string::npos);
  EXPECT_NE(script.find("\"open_root\""), std::string::npos);
  EXPECT_EQ(script.find("@"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::testing
