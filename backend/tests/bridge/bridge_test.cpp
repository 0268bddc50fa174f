// The bridge without a window: message handling, the Event service, answers, and the event
// broadcaster's streams, against a page that records its scripts.
#include "bridge/bridge.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "bridge/page_scripts.hpp"
#include "tests/bridge/recording_page.hpp"
#include "tests/support/recording_fakes.hpp"
#include "util/json.hpp"

namespace tarnwick::testing {
namespace {

// Feeds message texts to a Bridge and compares the scripts that reach a RecordingPage with those
// the script builders give. A message from an own page goes to the command handler, to the Event
// service or, if it is a notice, nowhere that answers; replies travel through the PageCaller to
// its page. The broadcaster tests follow a stream: a piece is sent, the page reports it taken, and
// only then is the stream ready again. The remaining tests cover what a PageCaller holds for its
// page, namely its searches, its folder watcher and its events, and the texts used for folder
// watching.
constexpr const char* kPage = "tarnwick://localhost/index.html";

// The calls that reached the command handler.
struct HandledCall {
  std::string name;
  // Compared by address only, to show that the command came with the caller that received the
  // message.
  const Caller* caller;
};

class BridgeTest : public ::testing::Test {
 protected:
  // Builds the chain a message passes through: the page, the broadcaster that sends to it, the
  // caller that joins both, and the bridge with a handler that records each call.
  BridgeTest()
      : page_(std::make_shared<RecordingPage>()),
        events_(std::make_shared<EventBroadcaster>(
            BridgeNames{"listeners-uuid", "dispatcher-uuid", "runtime-uuid"},
            std::vector<std::shared_ptr<Page>>{page_})),
        caller_(std::make_shared<PageCaller>(page_, events_)),
        bridge_(
            [this](CommandCall call, TaskSpawner& tasks) {
              // The bridge must hand on the very spawner it was given, not one of its own.
              EXPECT_EQ(&tasks, &tasks_);
              handled_.push_back({call.name, call.caller.get()});
              // Resolving uses up the reply, hence the move. It happens inside receive, so a test
              // can read the page's scripts as soon as receive returns.
              std::move(call.reply).resolve("\"handled " + call.name + "\"");
            },
            tasks_) {}

  // Reads caller_ at each call, so a test that puts in a new page and caller sends its next
  // message through them.
  void receive(const std::string& text, const std::string& address = kPage) {
    bridge_.receive(caller_, address, text);
  }

  std::shared_ptr<RecordingPage> page_;
  std::shared_ptr<EventBroadcaster> events_;
  std::shared_ptr<PageCaller> caller_;
  RecordingSpawner tasks_;
  std::vector<HandledCall> handled_;
  // Declared last because members are built in order of declaration and the bridge takes tasks_ by
  // reference. It is also destroyed first, while all that its handler uses still exists.
  Bridge bridge_;
};

// The message names two callbacks, 11 for success and 22 for failure. The handler resolves, so the
// answer goes to 11 and carries the JSON text unchanged.
TEST_F(BridgeTest, HandsCommandsToTheHandlerAndAnswersThroughTheSuccessCallback) {
  receive(R"({"cmd":"open_root","callback":11,"error":22})");
  ASSERT_EQ(handled_.size(), 1u);
  EXPECT_EQ(handled_[0].name, "open_root");
  EXPECT_EQ(handled_[0].caller, caller_.get());
  EXPECT_EQ(page_->scripts(),
            std::vector<std::string>{answer_script(events_->names(), 11, "\"handled open_root\"")});
}

// Without both callback identifiers there is nowhere to send an answer, so the fault goes to the
// page's console. The first text is valid JSON but lacks `error`; the second cannot be parsed at
// all.
TEST_F(BridgeTest, AMalformedMessageOnlyWritesAConsoleError) {
  receive(R"({"cmd":"open_root","callback":11})");
  receive("not json");
  EXPECT_TRUE(handled_.empty());
  // The second text contains a closing parenthesis followed by a quote, which would end a plain
  // raw string; the js delimiter prevents that.
  EXPECT_EQ(
      page_->scripts(),
      (std::vector<std::string>{
          R"js(console.error("invalid message: member `error` must be an unsigned 32-bit integer"))js",
          R"js(console.error("invalid message: Invalid value. (at byte 1)"))js"}));
}

// This entry takes neither text nor address, so there is no callback to answer and the message on
// the console is fixed.
TEST_F(BridgeTest, ATextThatDidNotArriveWholeOnlyWritesAConsoleError) {
  bridge_.receive_unreadable(caller_);
  EXPECT_TRUE(handled_.empty());
  EXPECT_EQ(page_->scripts(),
            std::vector<std::string>{
                R"js(console.error("invalid message: the text holds a lone surrogate"))js"});
}

// The notice is well formed and carries callback identifiers, but it is recognised by its command
// name. It must neither reach the handler nor cause a script.
TEST_F(BridgeTest, ThePageLoadNoticeIsNeverAnswered) {
  receive(R"({"cmd":"__initialized","callback":0,"error":0,"url":"tarnwick://localhost/"})");
  EXPECT_TRUE(handled_.empty());
  EXPECT_TRUE(page_->scripts().empty());
}

// The plugin's name is the part between "plugin:" and "|", so "plugin:fs|read_file" is refused as
// fs. The refusal goes to the failure callback, 22.
TEST_F(BridgeTest, PluginCallsAreRefusedByName) {
  receive(R"({"cmd":"plugin:fs|read_file","callback":11,"error":22,"path":"/"})");
  EXPECT_TRUE(handled_.empty());
  EXPECT_EQ(page_->scripts(), std::vector<std::string>{
                                  answer_script(events_->names(), 22, R"("plugin fs not found")")});
}

TEST_F(BridgeTest, PagesFromAnyOtherOriginAreRefusedWholeOriginsCompared) {
  for (const std::string address :
       {"https://example.com/", "tarnwick://localhost.example.com/index.html",
        "tarnwick://localhostile/index.html", "tarnwick://other/index.html",
        "tarnwick://localhost:8080/index.html", "tarnwick://user@localhost/index.html",
        "http://localhost/index.html", "about:blank", ""}) {
    // A fresh page for each address keeps the scripts of earlier rows out of the comparison. The
    // caller holds its page, so it has to be made anew as well.
    page_ = std::make_shared<RecordingPage>();
    caller_ = std::make_shared<PageCaller>(page_, events_);
    receive(R"({"cmd":"open_root","callback":11,"error":22})", address);
    receive(
        R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"unlisten","event":"x","eventId":1}})",
        address);
    const std::string refusal =
        "\"no access scope is defined for window `main` and address `" + address + "`\"";
    // Two messages were sent, so the same refusal is expected twice, each through failure callback
    // 22.
    EXPECT_EQ(page_->scripts(),
              std::vector<std::string>(2, answer_script(events_->names(), 22, refusal)))
        << address;
  }
  EXPECT_TRUE(handled_.empty());
}

// Path, query and fragment play no part in the check, and the scheme and host match in any letter
// case.
TEST_F(BridgeTest, OwnPagesOfAnyPathAreServed) {
  for (const std::string address :
       {"tarnwick://localhost", "tarnwick://localhost/", "tarnwick://localhost/a/b?c#d",
        "TARNWICK://LOCALHOST/index.html"}) {
    receive(R"({"cmd":"open_root","callback":11,"error":22})", address);
  }
  EXPECT_EQ(handled_.size(), 4u);
}

// Reads the listener identifier out of an answer, since the bridge chooses it and a test cannot
// know it beforehand. The number after the marker is read up to the first character that is no
// digit. The marker holds 11, so the listen message must have used that success callback.
std::uint32_t answered_id(const std::string& answer) {
  const std::string marker = "].answer(11,";
  const auto at = answer.find(marker);
  EXPECT_NE(at, std::string::npos);
  return static_cast<std::uint32_t>(std::stoul(answer.substr(at + marker.size())));
}

// The order of the two scripts matters: once the page learns the identifier, the listener must
// already be registered under it. A null label becomes an absent one, and 77 is passed on as the
// page's own handler.
TEST_F(BridgeTest, ListenRegistersInThePageBeforeAnsweringWithTheIdentifier) {
  receive(
      R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"listen","event":"incoming-data","windowLabel":null,"handler":77}})");
  const auto scripts = page_->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  const std::uint32_t id = answered_id(scripts[1]);
  EXPECT_EQ(scripts[0], listen_script(events_->names(), {"incoming-data", std::nullopt, id, 77}));
  EXPECT_TRUE(handled_.empty());
}

TEST_F(BridgeTest, ListenersForOneSourceKeepTheirLabel) {
  receive(
      R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"listen","event":"a","windowLabel":"main","handler":5}})");
  const auto scripts = page_->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  const std::uint32_t id = answered_id(scripts[1]);
  EXPECT_EQ(scripts[0], listen_script(events_->names(), {"a", "main", id, 5}));
}

// Listening leaves two scripts, so the removal and its answer are the third and fourth. The
// removal comes first here too, so the page hears of success only after the listener is gone.
TEST_F(BridgeTest, UnlistenRemovesTheListenerAndAnswersNull) {
  receive(
      R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"listen","event":"a","windowLabel":null,"handler":5}})");
  const std::uint32_t id = answered_id(page_->scripts()[1]);
  // The raw text stops right after "eventId": and the number follows; the two braces then close
  // the inner message and the whole.
  receive(
      R"({"cmd":"__service","callback":33,"error":44,"__module":"Event","message":{"cmd":"unlisten","event":"a","eventId":)" +
      std::to_string(id) + "}}");
  const auto scripts = page_->scripts();
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[2], unlisten_script(events_->names(), "a", id));
  EXPECT_EQ(scripts[3], answer_script(events_->names(), 33, "null"));
}

// One listener was registered, so the next number belongs to none. Removing it is no error, and a
// page may repeat an unlisten without handling a failure.
TEST_F(BridgeTest, UnlistenOfAnUnknownIdentifierAnswersNull) {
  receive(
      R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"listen","event":"a","windowLabel":null,"handler":5}})");
  const std::uint32_t unknown = answered_id(page_->scripts()[1]) + 1;
  receive(
      R"({"cmd":"__service","callback":33,"error":44,"__module":"Event","message":{"cmd":"unlisten","event":"a","eventId":)" +
      std::to_string(unknown) + "}}");
  EXPECT_EQ(page_->scripts().back(), answer_script(events_->names(), 33, "null"));
}

// The rules for names hold for the event in both commands and for the label. A label that is
// absent is refused although null is accepted, so the page has to say which sources it means.
// Numbers must be real unsigned ones: -5 and the string "1" both fail. Members beyond the two
// expected are refused, not ignored.
TEST_F(BridgeTest, RefusesBadEventMessagesWithTheirTexts) {
  const std::string names =
      R"("event names and window labels may only hold letters, digits, \"-\", \"/\", \":\" and \"_\"")";
  struct Row {
    std::string request;  // the members after "__module"
    std::string answer;   // JSON text given to the failure callback
  };
  for (const Row& row : {
           Row{R"("message":{"cmd":"listen","event":"a b","windowLabel":null,"handler":5})", names},
           Row{R"("message":{"cmd":"listen","event":"a.b","windowLabel":null,"handler":5})", names},
           Row{R"("message":{"cmd":"listen","event":"a","windowLabel":"x y","handler":5})", names},
           Row{R"("message":{"cmd":"unlisten","event":"a'b","eventId":1})", names},
           Row{R"("message":{"cmd":"listen","event":5,"windowLabel":null,"handler":5})",
               R"("invalid Event message: `event` must be a string")"},
           Row{R"("message":{"cmd":"listen","event":"a","handler":5})",
               R"("invalid Event message: `windowLabel` must be a string or null")"},
           Row{R"("message":{"cmd":"listen","event":"a","windowLabel":null,"handler":-5})",
               R"("invalid Event message: `handler` must be an unsigned 32-bit integer")"},
           Row{R"("message":{"cmd":"unlisten","event":"a","eventId":"1"})",
               R"("invalid Event message: `eventId` must be an unsigned 32-bit integer")"},
           Row{R"("message":{"cmd":"emit","event":"a"})",
               R"("invalid Event message: `cmd` must be \"listen\" or \"unlisten\"")"},
           Row{R"("message":{"cmd":"unlisten","event":"a","eventId":1},"extra":1)",
               R"("invalid Event message: expected the members `__module` and `message` only")"},
           Row{R"("message":"listen")",
               R"("invalid Event message: expected the members `__module` and `message` only")"},
       }) {
    // Each row gets its own page, so exactly one script, the refusal, may be on it.
    page_ = std::make_shared<RecordingPage>();
    caller_ = std::make_shared<PageCaller>(page_, events_);
    // The fixed part ends with a comma, the row adds its members, and the last brace closes the
    // object.
    receive(R"({"cmd":"__service","callback":11,"error":22,"__module":"Event",)" + row.request +
            "}");
    EXPECT_EQ(page_->scripts(),
              std::vector<std::string>{answer_script(events_->names(), 22, row.answer)})
        << row.request;
  }
}

// Only the Event module exists here. A module selector on an ordinary command makes that command
// unknown, so open_root is not run even though it works without one.
TEST_F(BridgeTest, RefusesOtherModulesAndModuleSelectorsOnOtherCommands) {
  receive(R"({"cmd":"__service","callback":11,"error":22,"__module":"Window","message":{}})");
  receive(R"({"cmd":"open_root","callback":11,"error":22,"__module":"Event","message":{}})");
  EXPECT_EQ(page_->scripts(),
            (std::vector<std::string>{
                answer_script(events_->names(), 22, R"("unknown shell module `Window`")"),
                answer_script(events_->names(), 22, R"("command open_root not found")")}));
  EXPECT_TRUE(handled_.empty());
}

// The lone byte FF becomes the three bytes of U+FFFD. They stand in an ordinary literal between
// two raw ones, because a raw string would keep the escapes as typed.
TEST(EventScriptTest, PayloadsWithInvalidUtf8ArriveRepaired) {
  const BridgeNames names{"l", "d", "r"};
  EXPECT_EQ(event_script(names, R"("folder-changed")", R"("main")", "{\"path\":\"/a\xFF\"}"),
            R"(window['r'].event("folder-changed","main",{"path":"/a)"
            "\xEF\xBF\xBD"
            R"("}))");
}

// Streams are numbered from 1 and their pieces from 0. A stream becomes ready only through a
// notice that names it and its latest piece; notices for a later piece, another stream or an
// unknown one change nothing.
TEST(EventBroadcasterTest, AStreamIsReadyAgainOnceAPageTookItsLatestPiece) {
  auto page = std::make_shared<RecordingPage>();
  EventBroadcaster events(BridgeNames{"l", "d", "r"}, {page});
  auto first = events.open_stream("incoming-data", "");
  auto second = events.open_stream("incoming-data", "");
  const PageValue piece{R"({"names":[],"kinds":"","parents":[],"runs":[],"paths":[]})",
                        ValueForm::compact_records};
  EXPECT_TRUE(first->ready());
  // send returns an error text or nothing, so false here means the piece went out.
  EXPECT_FALSE(first->send(piece, false));
  EXPECT_FALSE(first->ready());
  events.piece_taken(1, 1);  // not sent yet
  events.piece_taken(2, 0);  // the other stream's
  events.piece_taken(7, 0);  // no such stream
  EXPECT_FALSE(first->ready());
  EXPECT_TRUE(second->ready());
  events.piece_taken(1, 0);
  EXPECT_TRUE(first->ready());
  EXPECT_FALSE(first->send(piece, false));
  EXPECT_FALSE(first->send(piece, true));  // a last piece goes whether or not the page is ready
  // Pieces 1 and 2 are both under way now. Taking piece 1 is not enough, since piece 2 is the
  // latest.
  events.piece_taken(1, 1);
  EXPECT_FALSE(first->ready());
  events.piece_taken(1, 2);
  EXPECT_TRUE(first->ready());
  // The second stream was opened but sent nothing, so three scripts are all there are. The source
  // is null because a stream names no single window.
  EXPECT_EQ(
      page->scripts(),
      (std::vector<std::string>{
          piece_script(events.names(), R"("incoming-data")", "null", {1, 0, false}, piece).source,
          piece_script(events.names(), R"("incoming-data")", "null", {1, 1, false}, piece).source,
          piece_script(events.names(), R"("incoming-data")", "null", {1, 2, true}, piece).source}));
  first.reset();  // an ended stream takes no more notices
  events.piece_taken(1, 2);
}

TEST(EventBroadcasterTest, OnlyTheFirstPieceCarriesTheStreamsMembers) {
  auto page = std::make_shared<RecordingPage>();
  EventBroadcaster events(BridgeNames{"l", "d", "r"}, {page});
  // In this ordinary literal the escape stands for one character, the line separator. In the raw
  // literal further down the same letters are six characters, the escaped form expected in the
  // script.
  const std::string members = "{\"searchId\":\"it's \u2028\"}";
  auto stream = events.open_stream("incoming-data", members);
  ASSERT_FALSE(stream->send({"[]"}, false));
  events.piece_taken(1, 0);
  ASSERT_FALSE(stream->send({"[]"}, true));
  const auto scripts = page->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], piece_script(events.names(), R"("incoming-data")", "null", {1, 0, false},
                                     {"[]"}, members)
                            .source);
  // Written as a script literal: the line separator escaped, the quote left alone.
  EXPECT_NE(
      scripts[0].find(R"({"id":1,"piece":0,"last":false,"members":{"searchId":"it's \u2028"}})"),
      std::string::npos)
      << scripts[0];
  // Called without members, so the second piece must be described by its three numbers and flags
  // alone.
  EXPECT_EQ(
      scripts[1],
      piece_script(events.names(), R"("incoming-data")", "null", {1, 1, true}, {"[]"}).source);
}

// Only a long stream asks the pages to give back memory, once, after its last piece.
TEST(EventBroadcasterTest, AFinishedLongStreamAsksEveryPageToReleaseMemory) {
  // Two pages, because the request to release memory has to reach each page that received the
  // stream.
  auto main = std::make_shared<RecordingPage>("main");
  auto other = std::make_shared<RecordingPage>("other");
  EventBroadcaster events(BridgeNames{"l", "d", "r"}, {main, other});
  // Leading spaces are valid in JSON, so they pad the piece to half the limit plus two bytes. One
  // such piece and a small one stay below the limit; two of them reach it.
  const PageValue half{std::string(kReleaseAfterStreamBytes / 2, ' ') + "[]",
                       ValueForm::compact_records};
  auto shorter = events.open_stream("incoming-data", "");
  ASSERT_FALSE(shorter->send(half, false));
  ASSERT_FALSE(shorter->send({"[]"}, true));
  // The lengths of separate streams are not added together: this stream ended below the limit, so
  // it asks for nothing.
  EXPECT_TRUE(main->releases().empty());

  auto longer = events.open_stream("incoming-data", "");
  ASSERT_FALSE(longer->send(half, false));
  ASSERT_FALSE(longer->send(half, false));
  EXPECT_TRUE(main->releases().empty());  // not before the end
  ASSERT_FALSE(longer->send({"[]"}, true));
  // By then each page has five scripts, two pieces from the shorter stream and three from the
  // longer one, so the request follows the last piece.
  EXPECT_EQ(main->releases(), (std::vector<std::size_t>{5}));
  EXPECT_EQ(other->releases(), (std::vector<std::size_t>{5}));
}

// Covers the three ways a wait can end: at once when no piece is under way, with false when the
// time runs out, and with true when the notice arrives from another thread during the wait.
TEST(EventBroadcasterTest, AWaitForThePageEndsWhenItTakesThePieceOrPatienceRunsOut) {
  auto page = std::make_shared<RecordingPage>();
  EventBroadcaster events(BridgeNames{"l", "d", "r"}, {page});
  auto stream = events.open_stream("incoming-data", "");
  EXPECT_TRUE(stream->wait_until_ready(std::chrono::milliseconds(0)));
  ASSERT_FALSE(stream->send({"[]"}, false));
  EXPECT_FALSE(stream->wait_until_ready(std::chrono::milliseconds(20)));
  std::thread page_thread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    events.piece_taken(1, 0);
  });
  // The notice comes after about 50 milliseconds. The long limit only keeps a slow machine from
  // failing the test, as the wait returns once the piece is taken.
  EXPECT_TRUE(stream->wait_until_ready(std::chrono::seconds(60)));
  // The thread uses the broadcaster by reference, so it must end before the test's variables are
  // destroyed.
  page_thread.join();
}

// A large piece is not written into the script itself. The script refers to it as `s` and parses
// it there, while the text is passed to the surrounding function as a JSON string.
TEST(EventBroadcasterTest, LargePiecesGoAsTheArgumentOfAFunctionToEveryPage) {
  auto first = std::make_shared<RecordingPage>("main");
  auto second = std::make_shared<RecordingPage>("other");
  EventBroadcaster events(BridgeNames{"l", "d", "r"}, {first, second});
  CompactRecords records;
  while (records.size() < 2000) records.add({"name", "/parent/name", EntryKind::file, false});
  const PageValue piece{records.take(), ValueForm::compact_records};
  // Makes sure that 2000 records really pass the limit; below it this test would not exercise the
  // large form.
  ASSERT_GT(piece.text.size(), kLargeAnswerBytes);
  auto stream = events.open_stream("incoming-data", "");
  EXPECT_FALSE(stream->send(piece, true));
  const PageScript script =
      piece_script(events.names(), R"("incoming-data")", "null", {1, 0, true}, piece);
  ASSERT_EQ(script.text, piece.text);
  EXPECT_EQ(script.source,
            R"(window['r'].piece("incoming-data",null,{"id":1,"piece":0,"last":true},)"
            R"(JSON.parse(s),"records"))");
  // The call each page must see: the source as the function's body and the quoted text as its one
  // argument.
  const std::string called = "((s)=>{" + script.source + "})(" + json_string(piece.text) + ")";
  EXPECT_EQ(first->scripts(), std::vector<std::string>{called});
  EXPECT_EQ(second->scripts(), std::vector<std::string>{called});
}

TEST(EventBroadcasterTest, APieceForAClosedPageOrUnderAnInvalidNameFails) {
  auto page = std::make_shared<RecordingPage>();
  EventBroadcaster events(BridgeNames{"l", "d", "r"}, {page});
  // Opening under a bad name succeeds; the name is refused when the first piece is sent, and the
  // error comes back from send.
  auto bad = events.open_stream("bad name", "");
  EXPECT_EQ(bad->send({"[]"}, true),
            "cannot emit event `bad name`: event names and window labels may only hold letters, "
            "digits, \"-\", \"/\", \":\" and \"_\"");
  // After closing, a valid name fails as well, with a text that names the window.
  page->close();
  EXPECT_EQ(events.open_stream("incoming-data", "")->send({"[]"}, false),
            "cannot emit event `incoming-data`: window `main` is closed");
}

// The notice follows the rule of having no answer even when it is malformed: no script, not even a
// console error, may result.
TEST_F(BridgeTest, ThePieceTakenNoticeReadiesTheStreamAndIsNeverAnswered) {
  auto stream = events_->open_stream("incoming-data", "");
  ASSERT_FALSE(stream->send({"[]"}, false));
  const std::size_t scripts = page_->scripts().size();
  // Each of these must leave the stream waiting: the piece is missing, the stream is a string, or
  // the piece is negative.
  for (const char* notice : {
           R"({"cmd":"__received","callback":0,"error":0,"stream":1})",
           R"({"cmd":"__received","callback":0,"error":0,"stream":"1","piece":0})",
           R"({"cmd":"__received","callback":0,"error":0,"stream":1,"piece":-1})",
       }) {
    receive(notice);
    EXPECT_FALSE(stream->ready()) << notice;
  }
  // Stream 1 and piece 0 are right because the fixture makes a new broadcaster for each test and
  // this is its first stream.
  receive(R"({"cmd":"__received","callback":0,"error":0,"stream":1,"piece":0})");
  EXPECT_TRUE(stream->ready());
  EXPECT_EQ(page_->scripts().size(), scripts);
  EXPECT_TRUE(handled_.empty());
}

TEST(PageCallerTest, CommandsSeeThePageAndItsEvents) {
  auto page = std::make_shared<RecordingPage>("main");
  auto events = std::make_shared<EventBroadcaster>(BridgeNames{"l", "d", "r"},
                                                   std::vector<std::shared_ptr<Page>>{page});
  PageCaller caller(page, events);
  EXPECT_EQ(caller.page().label(), "main");
  EXPECT_EQ(caller.events().get(), events.get());
  // Answers directly, without a bridge. The text is already JSON and reaches the page as it
  // stands.
  caller.answer(5, {"[1,2]"});
  EXPECT_EQ(page->scripts(), std::vector<std::string>{answer_script(events->names(), 5, "[1,2]")});
}

// Searches belong to the caller, not to the page or the name. Both callers share one page and both
// have a search called "s1", yet only those of the caller whose page is gone get their flag set. A
// search without a name has to be stopped too.
TEST(PageCallerTest, APageGoneStopsEveryOneOfItsSearchesAndNoOtherPages) {
  auto page = std::make_shared<RecordingPage>("main");
  auto events = std::make_shared<EventBroadcaster>(BridgeNames{"l", "d", "r"},
                                                   std::vector<std::shared_ptr<Page>>{page});
  PageCaller caller(page, events);
  PageCaller other(page, events);
  const auto named = caller.searches().add("s1");
  const auto unnamed = caller.searches().add(std::nullopt);
  const auto elsewhere = other.searches().add("s1");
  caller.page_gone();
  EXPECT_TRUE(named->load());
  EXPECT_TRUE(unnamed->load());
  EXPECT_FALSE(elsewhere->load());
}

// A watcher that records the paths it is asked to watch and reports when told to.
class FakeWatcher : public FolderWatcher {
 public:
  FakeWatcher(FolderChanged changed, std::vector<std::string>& watched)
      : changed_(std::move(changed)), watched_(watched) {}
  void watch(std::string path) override { watched_.push_back(std::move(path)); }
  // Stands in for a change on disk by calling the callback that PageCaller handed to the factory.
  void report(const std::string& path) { changed_(path); }

 private:
  FolderChanged changed_;
  // Belongs to the test, so the list must outlive the watcher; the test declares it before the
  // caller for that reason.
  std::vector<std::string>& watched_;
};

TEST(PageCallerTest, WatchesThroughItsWatcherAndTellsOnlyItsOwnPage) {
  auto page = std::make_shared<RecordingPage>("main");
  auto other = std::make_shared<RecordingPage>("other");
  auto events = std::make_shared<EventBroadcaster>(BridgeNames{"l", "d", "r"},
                                                   std::vector<std::shared_ptr<Page>>{page, other});
  std::vector<std::string> watched;
  // The caller owns the watcher. This plain pointer lets the test trigger a report and is valid
  // only while the caller lives.
  FakeWatcher* watcher = nullptr;
  // The factory runs during construction, which is why the pointer can be checked right after it.
  PageCaller caller(page, events, [&](FolderChanged changed) {
    auto made = std::make_unique<FakeWatcher>(std::move(changed), watched);
    watcher = made.get();
    return made;
  });
  ASSERT_NE(watcher, nullptr);
  caller.watch_folder("/home/ann/a \"quoted\" folder");
  // An empty path is passed on to the watcher like any other; PageCaller gives it no meaning of
  // its own.
  caller.watch_folder("");
  EXPECT_EQ(watched, (std::vector<std::string>{"/home/ann/a \"quoted\" folder", ""}));

  // The report becomes a folder-changed event labelled with the caller's own window, with the
  // quotes in the path escaped for JSON. The second page shares the broadcaster and still gets
  // nothing.
  watcher->report("/home/ann/a \"quoted\" folder");
  EXPECT_EQ(page->scripts(), std::vector<std::string>{
                                 event_script(events->names(), R"("folder-changed")", R"("main")",
                                              R"({"path":"/home/ann/a \"quoted\" folder"})")});
  EXPECT_TRUE(other->scripts().empty());
}

// The watcher factory may be left out. A request to watch is then dropped without an error or a
// script.
TEST(PageCallerTest, WithoutAWatcherWatchingDoesNothing) {
  auto page = std::make_shared<RecordingPage>("main");
  auto events = std::make_shared<EventBroadcaster>(BridgeNames{"l", "d", "r"},
                                                   std::vector<std::shared_ptr<Page>>{page});
  PageCaller caller(page, events);
  caller.watch_folder("/tmp");
  EXPECT_TRUE(page->scripts().empty());
}

// Unlike a stream's pieces, this event goes to one page although the broadcaster knows both. An
// empty result means success; a bad name or a closed page gives back an error text.
TEST(PageCallerTest, EmitsToItsOwnPageOnly) {
  auto page = std::make_shared<RecordingPage>("main");
  auto other = std::make_shared<RecordingPage>("other");
  auto events = std::make_shared<EventBroadcaster>(BridgeNames{"l", "d", "v"},
                                                   std::vector<std::shared_ptr<Page>>{page, other});
  PageCaller caller(page, events);
  EXPECT_EQ(caller.emit_to_page("job-progress", R"({"jobId":"j"})"), std::nullopt);
  EXPECT_EQ(page->scripts(),
            std::vector<std::string>{event_script(events->names(), R"("job-progress")", R"("main")",
                                                  R"({"jobId":"j"})")});
  EXPECT_TRUE(other->scripts().empty());
  EXPECT_EQ(caller.emit_to_page("bad name!", "{}"),
            "cannot emit event `bad name!`: " + std::string(kInvalidEventNameMessage));
  // Closed only now, because the checks before it need a page that still accepts scripts.
  page->close();
  EXPECT_EQ(caller.emit_to_page("job-progress", "{}"),
            "cannot emit event `job-progress`: window `main` is closed");
}

TEST(FolderWatchTexts, PayloadAndFailureLine) {
  // The event script repairs invalid UTF-8 as it does in answers, so both reach the page alike.
  EXPECT_EQ(folder_changed_payload("/a/\"b\""), R"({"path":"/a/\"b\""})");
  EXPECT_EQ(watch_failure_line("/gone", "No such file or directory"),
            "Cannot watch folder /gone: No such file or directory");
}

// PATH_MAX counts the terminating NUL, so a path of PATH_MAX - 1 characters is the longest that
// fits one call. One more slash goes over, and the path through the open descriptor is used in its
// place. The 7 only has to show up in the text; no such descriptor is opened here.
TEST(FolderWatchTexts, APathTooLongForOneCallIsWatchedThroughItsDescriptor) {
  const std::string longest(PATH_MAX - 1, 'd');
  EXPECT_EQ(monitor_path("/home/ann", 7), "/home/ann");
  EXPECT_EQ(monitor_path(longest, 7), longest);
  EXPECT_EQ(monitor_path(longest + "/", 7), "/proc/self/fd/7");
}

}  // namespace
}  // namespace tarnwick::testing
