/*
 * Feeds message texts to a Bridge as a page would send them and checks which scripts come back.
 * Ordinary commands go on to a recording handler, while `__service` messages for the Event module
 * add or remove entries in the bridge's listener registry. Replies reach the page as scripts that
 * call the success or failure callback named in the message, or as a console error when the
 * message cannot be read. The recording page keeps the scripts in order, so tests can check
 * sequence as well as content. The last tests drive ShellApp and ShellWindow directly, without a
 * bridge.
 */
#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include "recording_fakes.hpp"
#include "shell/answer_script.hpp"
#include "shell/event_scripts.hpp"
#include "shell_fakes.hpp"

namespace tarnwick::testing {
namespace {

// The address `receive` uses by default. It lies in the origin the bridge serves, so tests about
// other matters pass the origin check.
constexpr const char* kPage = "tarnwick://localhost/index.html";

// The calls that reached the command handler.
struct HandledCall {
  std::string name;
  std::string window;
};

class BridgeTest : public ::testing::Test {
 protected:
  // The handler notes the call and resolves its reply at once, so a test can read the page's
  // scripts as soon as `receive` returns.
  BridgeTest()
      : page_(std::make_shared<RecordingPage>()),
        app_(std::make_shared<ShellApp>(BridgeNames{"listeners-uuid", "dispatcher-uuid"},
                                        std::vector<std::shared_ptr<PageWindow>>{page_})),
        window_(std::make_shared<ShellWindow>(page_, app_)),
        bridge_(
            [this](CommandCall call, TaskSpawner& tasks) {
              // Compares addresses, so the bridge must pass on the very spawner it was constructed
              // with.
              EXPECT_EQ(&tasks, &tasks_);
              handled_.push_back({call.name, call.window->label()});
              // The reply takes JSON text, hence the inner quotes: for open_root the page is given
              // the string "handled open_root".
              std::move(call.reply).resolve("\"handled " + call.name + "\"");
            },
            tasks_) {}

  // Uses whatever `window_` holds at the moment, so a test that swaps in a new page and window
  // redirects later messages without rebuilding the bridge.
  void receive(const std::string& text, const std::string& address = kPage) {
    bridge_.receive(window_, address, text);
  }

  // The order of these members matters. Each of the first three is built from those before it, and
  // `bridge_` comes last because it is given `tasks_` and a handler that writes to `handled_`;
  // both must be built before it and outlive it.
  std::shared_ptr<RecordingPage> page_;
  std::shared_ptr<ShellApp> app_;
  std::shared_ptr<ShellWindow> window_;
  RecordingSpawner tasks_;
  std::vector<HandledCall> handled_;
  Bridge bridge_;
};

TEST_F(BridgeTest, HandsCommandsToTheHandlerAndAnswersThroughTheSuccessCallback) {
  receive(R"({"cmd":"open_root","callback":11,"error":22})");
  ASSERT_EQ(handled_.size(), 1u);
  EXPECT_EQ(handled_[0].name, "open_root");
  EXPECT_EQ(handled_[0].window, "main");
  // The message names callback 11 for success and 22 for failure; exactly one script, to 11, may
  // result.
  EXPECT_EQ(page_->scripts(), std::vector<std::string>{answer_script(11, "\"handled open_root\"")});
}

TEST_F(BridgeTest, AMalformedMessageOnlyWritesAConsoleError) {
  // Valid JSON, but without `error` there is no failure callback to answer, so the complaint goes
  // to the console even though `callback` is present.
  receive(R"({"cmd":"open_root","callback":11})");
  receive("not json");
  EXPECT_TRUE(handled_.empty());
  EXPECT_EQ(
      page_->scripts(),
      (std::vector<std::string>{
          R"js(console.error("invalid message: member `error` must be an unsigned 32-bit integer"))js",
          R"js(console.error("invalid message: Invalid value. (at byte 1)"))js"}));
}

TEST_F(BridgeTest, ATextThatDidNotArriveWholeOnlyWritesAConsoleError) {
  // There is no text to pass along, and so no callback identifiers either, which leaves the
  // console as the only place to report to.
  bridge_.receive_unreadable(window_);
  EXPECT_TRUE(handled_.empty());
  EXPECT_EQ(page_->scripts(),
            std::vector<std::string>{
                R"js(console.error("invalid message: the text holds a lone surrogate"))js"});
}

TEST_F(BridgeTest, ThePageLoadNoticeIsNeverAnswered) {
  receive(R"({"cmd":"__initialized","callback":0,"error":0,"url":"tarnwick://localhost/"})");
  EXPECT_TRUE(handled_.empty());
  EXPECT_TRUE(page_->scripts().empty());
}

// The refusal names the part between "plugin:" and "|", here "fs", and goes to the failure
// callback 22.
TEST_F(BridgeTest, PluginCallsAreRefusedByName) {
  receive(R"({"cmd":"plugin:fs|read_file","callback":11,"error":22,"path":"/"})");
  EXPECT_TRUE(handled_.empty());
  EXPECT_EQ(page_->scripts(),
            std::vector<std::string>{answer_script(22, R"("plugin fs not found")")});
}

TEST_F(BridgeTest, PagesFromAnyOtherOriginAreRefusedWholeOriginsCompared) {
  for (const std::string address :
       {"https://example.com/", "tarnwick://localhost.example.com/index.html",
        "tarnwick://localhostile/index.html", "tarnwick://other/index.html",
        "tarnwick://localhost:8080/index.html", "tarnwick://user@localhost/index.html",
        "http://localhost/index.html", "about:blank", ""}) {
    // A fresh page for each address keeps the scripts of earlier rounds out of the comparison,
    // while `handled_` goes on collecting over the whole loop.
    page_ = std::make_shared<RecordingPage>();
    window_ = std::make_shared<ShellWindow>(page_, app_);
    receive(R"({"cmd":"open_root","callback":11,"error":22})", address);
    receive(
        R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"unlisten","event":"x","eventId":1}})",
        address);
    const std::string refusal =
        "\"no access scope is defined for window `main` and address `" + address + "`\"";
    // Two equal refusals, one for the command and one for the event message: the origin rule
    // covers both routes.
    EXPECT_EQ(page_->scripts(), std::vector<std::string>(2, answer_script(22, refusal))) << address;
  }
  EXPECT_TRUE(handled_.empty());
}

// Path, query and fragment play no part in the comparison, and upper case in the scheme and host
// is accepted.
TEST_F(BridgeTest, OwnPagesOfAnyPathAreServed) {
  for (const std::string address :
       {"tarnwick://localhost", "tarnwick://localhost/", "tarnwick://localhost/a/b?c#d",
        "TARNWICK://LOCALHOST/index.html"}) {
    receive(R"({"cmd":"open_root","callback":11,"error":22})", address);
  }
  EXPECT_EQ(handled_.size(), 4u);
}

// Reads the listener identifier out of an answer script. It works only for requests sent with
// callback 11, because the marker spells out that callback; `stoul` stops at the first character
// after the digits, so the rest of the script does no harm.
std::uint32_t answered_id(const std::string& answer) {
  const std::string marker = "window[\"_11\"](";
  const auto at = answer.find(marker);
  EXPECT_NE(at, std::string::npos);
  return static_cast<std::uint32_t>(std::stoul(answer.substr(at + marker.size())));
}

TEST_F(BridgeTest, ListenRegistersInThePageBeforeAnsweringWithTheIdentifier) {
  receive(
      R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"listen","event":"incoming-data","windowLabel":null,"handler":77}})");
  const auto scripts = page_->scripts();
  // Guards the indexing below and fixes the order: the listener script comes first, so the page
  // already knows the listener when it learns the identifier.
  ASSERT_EQ(scripts.size(), 2u);
  const std::uint32_t id = answered_id(scripts[1]);
  EXPECT_EQ(scripts[0], listen_script(app_->names(), {"incoming-data", std::nullopt, id, 77}));
  // The bridge's own record holds the event, the label and the identifier, but not the handler
  // number 77, which appears only in the script sent to the page. A null `windowLabel` becomes an
  // empty optional in both.
  EXPECT_EQ(bridge_.listeners().listeners("main"),
            (std::vector<ListenerRecord>{{"incoming-data", std::nullopt, id}}));
  EXPECT_TRUE(handled_.empty());
}

// A `windowLabel` that is given must survive in both the page script and the bridge's record.
TEST_F(BridgeTest, ListenersForOneSourceKeepTheirLabel) {
  receive(
      R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"listen","event":"a","windowLabel":"main","handler":5}})");
  const auto scripts = page_->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  const std::uint32_t id = answered_id(scripts[1]);
  EXPECT_EQ(scripts[0], listen_script(app_->names(), {"a", "main", id, 5}));
  EXPECT_EQ(bridge_.listeners().listeners("main"),
            (std::vector<ListenerRecord>{{"a", "main", id}}));
}

TEST_F(BridgeTest, UnlistenRemovesTheListenerAndAnswersNull) {
  receive(
      R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"listen","event":"a","windowLabel":null,"handler":5}})");
  // The bridge picks the identifier, so the test takes it from the answer and builds the unlisten
  // message with it.
  const std::uint32_t id = answered_id(page_->scripts()[1]);
  receive(
      R"({"cmd":"__service","callback":33,"error":44,"__module":"Event","message":{"cmd":"unlisten","event":"a","eventId":)" +
      std::to_string(id) + "}}");
  const auto scripts = page_->scripts();
  // Two scripts from listen and two from unlisten. The second request uses callbacks 33 and 44, so
  // its answer cannot be mistaken for the first one.
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[2], unlisten_script(app_->names(), "a", id));
  EXPECT_EQ(scripts[3], answer_script(33, "null"));
  EXPECT_TRUE(bridge_.listeners().listeners("main").empty());
}

TEST_F(BridgeTest, UnlistenOfAnUnknownIdentifierChangesNothingAndAnswersNull) {
  receive(
      R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"listen","event":"a","windowLabel":null,"handler":5}})");
  const auto before = bridge_.listeners().listeners("main");
  // Only one listener is registered, so the number after its identifier belongs to none.
  const std::uint32_t unknown = before[0].event_id + 1;
  receive(
      R"({"cmd":"__service","callback":33,"error":44,"__module":"Event","message":{"cmd":"unlisten","event":"a","eventId":)" +
      std::to_string(unknown) + "}}");
  EXPECT_EQ(page_->scripts().back(), answer_script(33, "null"));
  // The whole record is compared, so removing the wrong listener would show here even though the
  // answer is null either way.
  EXPECT_EQ(bridge_.listeners().listeners("main"), before);
}

TEST_F(BridgeTest, RefusesBadEventMessagesWithTheirTexts) {
  // This is JSON text, as the failure callback receives it, so the quotes around the permitted
  // characters stay escaped.
  const std::string names =
      R"("event names and window labels may only hold letters, digits, \"-\", \"/\", \":\" and \"_\"")";
  struct Row {
    std::string request;  // the members after "__module"
    std::string answer;   // JSON text given to the failure callback
  };
  // The first four rows break the naming rule, in the event name or in the window label, and
  // unlisten is checked like listen. The others break the shape of the message: `windowLabel` may
  // be null but not absent, numbers must be unsigned and not given as strings, and a member beside
  // `__module` and `message` is refused with the same text as a `message` that is no object.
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
    page_ = std::make_shared<RecordingPage>();
    window_ = std::make_shared<ShellWindow>(page_, app_);
    // The row supplies everything after `__module`, and the final brace closes the request.
    receive(R"({"cmd":"__service","callback":11,"error":22,"__module":"Event",)" + row.request +
            "}");
    EXPECT_EQ(page_->scripts(), std::vector<std::string>{answer_script(22, row.answer)})
        << row.request;
  }
  // The bridge is shared by all rows, so one check after the loop shows that no refused listen
  // left a listener behind.
  EXPECT_TRUE(bridge_.listeners().listeners("main").empty());
}

TEST_F(BridgeTest, RefusesOtherModulesAndModuleSelectorsOnOtherCommands) {
  receive(R"({"cmd":"__service","callback":11,"error":22,"__module":"Window","message":{}})");
  // open_root is served when sent without `__module`; with one it is refused as not found and
  // never gets to the handler.
  receive(R"({"cmd":"open_root","callback":11,"error":22,"__module":"Event","message":{}})");
  EXPECT_EQ(page_->scripts(),
            (std::vector<std::string>{answer_script(22, R"("unknown shell module `Window`")"),
                                      answer_script(22, R"("command open_root not found")")}));
  EXPECT_TRUE(handled_.empty());
}

TEST_F(BridgeTest, AReplacedPageLosesItsListeners) {
  receive(
      R"({"cmd":"__service","callback":11,"error":22,"__module":"Event","message":{"cmd":"listen","event":"a","windowLabel":null,"handler":5}})");
  ASSERT_EQ(bridge_.listeners().listeners("main").size(), 1u);
  // Listeners are filed under the window's label, which stays the same when the page behind it
  // changes, so they have to be dropped explicitly.
  bridge_.page_replaced("main");
  EXPECT_TRUE(bridge_.listeners().listeners("main").empty());
}

TEST(ShellAppTest, EmitsOneScriptToEveryWindow) {
  auto first = std::make_shared<RecordingPage>("main");
  auto second = std::make_shared<RecordingPage>("other");
  ShellApp app(BridgeNames{"l", "d"}, {first, second});
  // An empty optional means that every window took the event; a failure would come back as text.
  EXPECT_EQ(app.emit_all("incoming-data", R"({"data":[],"done":false})"), std::nullopt);
  // The script builder takes JSON texts, which is why the event name carries its own quotes and
  // the source label is the word null.
  const std::string expected =
      event_script(app.names(), R"("incoming-data")", "null", R"({"data":[],"done":false})");
  EXPECT_EQ(first->scripts(), std::vector<std::string>{expected});
  EXPECT_EQ(second->scripts(), std::vector<std::string>{expected});
}

TEST(ShellAppTest, PayloadsWithInvalidUtf8ArriveRepaired) {
  auto page = std::make_shared<RecordingPage>();
  ShellApp app(BridgeNames{"l", "d"}, {page});
  // The byte 0xFF can never occur in UTF-8. It arrives as EF BF BD, the encoding of the
  // replacement character U+FFFD, while the text around it is unchanged.
  EXPECT_EQ(app.emit_all("incoming-data", "{\"data\":[\"a\xFF\"],\"done\":false}"), std::nullopt);
  EXPECT_EQ(page->scripts(), std::vector<std::string>{
                                 event_script(app.names(), R"("incoming-data")", "null",
                                              "{\"data\":[\"a\xEF\xBF\xBD\"],\"done\":false}")});
}

TEST(ShellAppTest, StopsAtTheFirstWindowThatCannotTakeTheEvent) {
  auto first = std::make_shared<RecordingPage>("main");
  auto second = std::make_shared<RecordingPage>("other");
  // Windows are served in the order given to the constructor. With the first one closed, the error
  // names it and the second, though open, gets nothing.
  first->close();
  ShellApp app(BridgeNames{"l", "d"}, {first, second});
  EXPECT_EQ(app.emit_all("incoming-data", "null"),
            "cannot emit event `incoming-data`: window `main` is closed");
  EXPECT_TRUE(second->scripts().empty());
}

TEST(ShellAppTest, RefusesInvalidEventNames) {
  auto page = std::make_shared<RecordingPage>();
  ShellApp app(BridgeNames{"l", "d"}, {page});
  // The space breaks the naming rule, so the event is refused before any script is sent.
  EXPECT_EQ(app.emit_all("bad name", "null"),
            "cannot emit event `bad name`: event names and window labels may only hold letters, "
            "digits, \"-\", \"/\", \":\" and \"_\"");
  EXPECT_TRUE(page->scripts().empty());
}

TEST(ShellWindowTest, CommandsSeeTheWindowLabelAndItsApplication) {
  auto page = std::make_shared<RecordingPage>("main");
  auto app = std::make_shared<ShellApp>(BridgeNames{"l", "d"},
                                        std::vector<std::shared_ptr<PageWindow>>{page});
  ShellWindow window(page, app);
  EXPECT_EQ(window.label(), "main");
  // Compares the pointers, so the window must hand out the same application object it was given
  // and not a copy.
  EXPECT_EQ(window.app().get(), app.get());
  window.answer(5, "[1,2]");
  EXPECT_EQ(page->scripts(), std::vector<std::string>{answer_script(5, "[1,2]")});
}

}  // namespace
}  // namespace tarnwick::testing
