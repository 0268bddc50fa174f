// The start-up script and the listener and event scripts the bridge evaluates in the page, run
// in node against a minimal page global.
#include "bridge/startup_script.hpp"

#include <gtest/gtest.h>

#include "bridge/page_scripts.hpp"
#include "tests/bridge/node_scripts.hpp"

namespace tarnwick::testing {
namespace {

const BridgeNames kNames{"4f0b2c9e-8a51-4d3e-9b7a-0c1d2e3f4a5b",
                         "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d",
                         "3c2b1a09-8f7e-4d6c-9b5a-4e3d2c1b0a9f"};

// A page global with the "ipc" channel recording posted texts and a loading document.
std::string page_prelude() {
  return R"js(
const window = globalThis;
const posted = [];
let onLoaded = null;
window.webkit = { messageHandlers: { ipc: { postMessage: (text) => posted.push(text) } } };
window.location = { href: "tarnwick://localhost/index.html" };
window.document = {
  readyState: "loading",
  addEventListener: (name, handler) => { if (name === "DOMContentLoaded") onLoaded = handler; },
};
const print = (value) => process.stdout.write(JSON.stringify(value) + "\n");
)js" + startup_script(kNames) +
         "\n";
}

std::string run_page(const std::string& body) {
  return run_in_node(page_prelude() + body);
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
  const std::string script = startup_script(kNames);
  EXPECT_NE(script.find("\"" + kNames.event_dispatcher + "\""), std::string::npos);
  EXPECT_NE(script.find("\"" + kNames.listener_table + "\""), std::string::npos);
  EXPECT_EQ(script.find("@"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::testing
