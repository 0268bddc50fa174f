// Tests of the message a page posts: the refusal texts of every malformed shape, the arguments
// kept, and the rules for event and plugin names.
#include "bridge/message.hpp"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tests/support/row_names.hpp"

namespace tarnwick::testing {
namespace {

// Feeds raw JSON texts to parse_ipc_message and checks either the exact refusal or the parsed
// command, ids, module and remaining arguments. Arguments are compared by writing them back to
// JSON with this helper, so member order and repeated members count in the comparison. Further
// tests bound the parser's stack use, work and input length, the work being read from counters
// that the parser fills on request. The last ones take parsed messages through classify_message
// and check the rules for plugin and event names on plain strings.
std::string json_of(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

struct ShapeErrorRow {
  std::string name;  // of the test
  // A std::string and not a C string, because some rows hold a NUL byte in the middle or at the
  // end.
  std::string text;
  std::string error;
};

class MessageShapeTest : public ::testing::TestWithParam<ShapeErrorRow> {};

TEST_P(MessageShapeTest, RefusesWithTheExactText) {
  const auto parsed = parse_ipc_message(GetParam().text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), GetParam().error);
}

// Offsets count from zero. The object {"cmd":"a","callback":1,"error":2} is 34 bytes long, so a
// byte directly after it is at 34, and one after a further space at 35. The texts with a NUL are
// built with an explicit length, since a plain literal would end at that byte. 4294967296 is 2^32,
// one more than a callback id can hold.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MessageShapeTest,
    ::testing::Values(
        ShapeErrorRow{"empty_text", "", "invalid message: The document is empty. (at byte 0)"},
        ShapeErrorRow{"unquoted_key", "{cmd:1}",
                      "invalid message: Missing a name for object member. (at byte 1)"},
        ShapeErrorRow{"value_after_the_object", R"({"cmd":"a","callback":1,"error":2} x)",
                      "invalid message: The document root must not be followed by other values. "
                      "(at byte 35)"},
        // A NUL byte is no end of the text: what follows it is still refused.
        ShapeErrorRow{"value_after_a_nul_byte",
                      std::string(R"({"cmd":"a","callback":1,"error":2})") + std::string("\0 x", 3),
                      "invalid message: The document root must not be followed by other values. "
                      "(at byte 34)"},
        ShapeErrorRow{"nul_byte_after_the_object",
                      std::string(R"({"cmd":"a","callback":1,"error":2} )") + std::string("\0", 1),
                      "invalid message: The document root must not be followed by other values. "
                      "(at byte 35)"},
        ShapeErrorRow{"not_an_object", "[1,2]", "invalid message: not a JSON object"},
        ShapeErrorRow{"no_cmd", R"({"callback":1,"error":2})",
                      "invalid message: member `cmd` must be a string"},
        ShapeErrorRow{"cmd_not_a_string", R"({"cmd":5,"callback":1,"error":2})",
                      "invalid message: member `cmd` must be a string"},
        ShapeErrorRow{"no_callback", R"({"cmd":"a","error":2})",
                      "invalid message: member `callback` must be an unsigned 32-bit integer"},
        ShapeErrorRow{"negative_callback", R"({"cmd":"a","callback":-1,"error":2})",
                      "invalid message: member `callback` must be an unsigned 32-bit integer"},
        ShapeErrorRow{"callback_above_32_bits", R"({"cmd":"a","callback":4294967296,"error":2})",
                      "invalid message: member `callback` must be an unsigned 32-bit integer"},
        ShapeErrorRow{"fractional_error", R"({"cmd":"a","callback":1,"error":1.5})",
                      "invalid message: member `error` must be an unsigned 32-bit integer"},
        ShapeErrorRow{"error_as_a_string", R"({"cmd":"a","callback":1,"error":"2"})",
                      "invalid message: member `error` must be an unsigned 32-bit integer"},
        ShapeErrorRow{"module_not_a_string", R"({"cmd":"a","callback":1,"error":2,"__module":7})",
                      "invalid message: member `__module` must be a string"}),
    RowName());

// The reserved members are taken out and the rest keep their order and nesting. The callback is
// 4294967295, the largest unsigned 32-bit value, and the error id is 0; both ends of the range are
// accepted.
TEST(IpcMessageTest, KeepsEveryOtherMemberAsTheArguments) {
  const auto parsed = parse_ipc_message(
      R"({"cmd":"open_dir","callback":4294967295,"error":0,"fullPath":"/tmp","extra":[1,{"a":null}]})");
  ASSERT_TRUE(parsed.ok());
  const IpcMessage& message = parsed.value();
  EXPECT_EQ(message.cmd, "open_dir");
  EXPECT_EQ(message.callback, 4294967295u);
  EXPECT_EQ(message.error, 0u);
  EXPECT_FALSE(message.module.has_value());
  EXPECT_EQ(json_of(message.args), R"({"fullPath":"/tmp","extra":[1,{"a":null}]})");
}

// Whatever the page posts is parsed: nesting must not recurse on the window thread's stack.
TEST(IpcMessageTest, AMillionNestedArraysParseWithoutExhaustingTheStack) {
  // Two million brackets and the short head stay below the limit of 4194304 bytes, so the depth is
  // what is tested and not the length.
  constexpr std::size_t kDepth = 1'000'000;
  const std::string head = R"({"cmd":"x","callback":1,"error":2,"deep":)";
  const auto parsed =
      parse_ipc_message(head + std::string(kDepth, '[') + std::string(kDepth, ']') + "}");
  ASSERT_TRUE(parsed.ok());
  // Counting starts at one because args["deep"] is already the outermost array. For [[]] the loop
  // steps inward once, finds an empty array and stops at 2.
  std::size_t depth = 1;
  // The walk is a loop, since a recursive one would itself use up the stack at this depth.
  for (const rapidjson::Value* level = &parsed.value().args["deep"]; !level->Empty();
       level = &(*level)[0]) {
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);

  // With the closing brackets missing, the parser meets the end of the text a million levels down
  // and must still return an error.
  EXPECT_FALSE(parse_ipc_message(head + std::string(kDepth, '[')).ok());
}

TEST(IpcMessageTest, ACallWithoutArgumentsHasAnEmptyArgumentObject) {
  const auto parsed = parse_ipc_message(R"({"cmd":"open_root","callback":1,"error":2})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(json_of(parsed.value().args), "{}");
}

// Only the top level is searched for reserved members: the `cmd` inside `message` stays where it
// is, and `__module` moves to its own field.
TEST(IpcMessageTest, TakesTheModuleSelectorOutOfTheArguments) {
  const auto parsed = parse_ipc_message(
      R"({"cmd":"__service","callback":1,"error":2,"__module":"Event","message":{"cmd":"listen"}})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value().module, "Event");
  EXPECT_EQ(json_of(parsed.value().args), R"({"message":{"cmd":"listen"}})");
}

// Later copies of a reserved member are dropped without a check of their type, so "cmd":5 and
// "callback":"no" do no harm here. An ordinary member that repeats is kept each time, which is why
// x appears twice in the arguments.
TEST(IpcMessageTest, TheFirstOfARepeatedReservedMemberCountsAndNoneIsAnArgument) {
  const auto parsed = parse_ipc_message(
      R"({"cmd":"__service","__module":"Event","x":1,"callback":1,"error":2,"__module":"Other",)"
      R"("cmd":5,"x":2,"callback":"no","y":3,"error":[]})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value().cmd, "__service");
  EXPECT_EQ(parsed.value().callback, 1u);
  EXPECT_EQ(parsed.value().error, 2u);
  EXPECT_EQ(parsed.value().module, "Event");
  EXPECT_EQ(json_of(parsed.value().args), R"({"x":1,"x":2,"y":3})");

  // The first copy decides even when it is the bad one; a valid second `cmd` does not rescue the
  // message.
  const auto refused = parse_ipc_message(R"({"cmd":7,"cmd":"open_root","callback":1,"error":2})");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "invalid message: member `cmd` must be a string");
}

// A message repeating the module selector `repeats` times before its arguments.
std::string repeated_selector_message(std::size_t repeats) {
  // Besides the repeats, the message has four members: cmd, callback, error and message. The
  // expected step count of repeats + 4 rests on this.
  std::string text = R"({"cmd":"__service","callback":1,"error":2)";
  // Each repeat adds 19 bytes. The longest text built from this, with 200,000 repeats, is about
  // 3.8 million bytes and so stays under the message limit; much larger counts would be refused
  // for their length.
  for (std::size_t i = 0; i < repeats; ++i) text += R"(,"__module":"Event")";
  return text + R"(,"message":{"cmd":"listen"}})";
}

// Reading a message takes work in proportion to its length, however often a member repeats:
// twice the repeats, at most twice the work (counted in steps, not timed).
TEST(IpcMessageTest, RepeatedMembersCostWorkInProportionToTheirNumber) {
  for (const std::size_t repeats : {1'000u, 10'000u, 100'000u}) {
    // Separate counters for the two texts, so that the work of one parse is not mixed with that of
    // the other.
    MessageWork once;
    MessageWork twice;
    const std::string text = repeated_selector_message(repeats);
    const std::string doubled = repeated_selector_message(2 * repeats);
    const auto parsed = parse_ipc_message(text, &once);
    ASSERT_TRUE(parsed.ok());
    ASSERT_TRUE(parse_ipc_message(doubled, &twice).ok());
    EXPECT_EQ(json_of(parsed.value().args), R"({"message":{"cmd":"listen"}})");
    EXPECT_EQ(parsed.value().module, "Event");
    // Each member is looked at once; nothing else is counted against the members.
    EXPECT_EQ(once.member_steps, repeats + 4);
    EXPECT_EQ(once.bytes, text.size());
    // With 1,000 repeats this is 2,004 steps against a bound of 2,008. Work that grew with the
    // square of the repeats would be near four times as much and fail.
    EXPECT_LE(twice.member_steps, 2 * once.member_steps);
    EXPECT_LE(twice.bytes, 2 * once.bytes);
  }
}

TEST(IpcMessageTest, RefusesATextLongerThanTheLimitUnread) {
  const std::string head = R"({"cmd":"x","callback":1,"error":2,"pad":")";
  // Two bytes are kept for the closing quote and brace, which brings the text to exactly the
  // limit, the longest length still accepted.
  std::string longest = head + std::string(kMaxMessageBytes - head.size() - 2, 'a') + "\"}";
  ASSERT_EQ(longest.size(), kMaxMessageBytes);
  EXPECT_TRUE(parse_ipc_message(longest).ok());

  MessageWork work;
  // The added space would be valid JSON at that place, so the length alone causes the refusal.
  const auto refused = parse_ipc_message(longest + " ", &work);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "invalid message: longer than 4194304 bytes");
  // Zero counters show that the length is checked before any byte is parsed.
  EXPECT_EQ(work.bytes, 0u);
  EXPECT_EQ(work.member_steps, 0u);
}

TEST(IpcMessageTest, SortsMessagesInTheOrderOfTheChecks) {
  struct Row {
    std::string text;
    MessageKind kind;
  };
  // The rows overlap on purpose to fix the order: __initialized wins over a module, and a module
  // wins over the plugin prefix. The prefix must stand at the very start and in lower case, so
  // "myplugin:fs" and "Plugin:fs" are ordinary commands.
  for (const Row& row : {
           Row{R"({"cmd":"__initialized","callback":0,"error":0,"url":"x"})",
               MessageKind::page_loaded},
           Row{R"({"cmd":"__initialized","callback":0,"error":0,"__module":"Event"})",
               MessageKind::page_loaded},
           Row{R"({"cmd":"__service","callback":1,"error":2,"__module":"Event"})",
               MessageKind::service},
           Row{R"({"cmd":"plugin:fs|read","callback":1,"error":2,"__module":"Event"})",
               MessageKind::service},
           Row{R"({"cmd":"plugin:fs|read","callback":1,"error":2})", MessageKind::plugin},
           Row{R"({"cmd":"myplugin:fs","callback":1,"error":2})", MessageKind::command},
           Row{R"({"cmd":"Plugin:fs","callback":1,"error":2})", MessageKind::command},
           Row{R"({"cmd":"open_root","callback":1,"error":2})", MessageKind::command},
       }) {
    const auto parsed = parse_ipc_message(row.text);
    ASSERT_TRUE(parsed.ok()) << row.text;
    EXPECT_EQ(classify_message(parsed.value()), row.kind) << row.text;
  }
}

// The prefix is removed wherever it occurs, not just at the start: "plugin:x-plugin:y|z" loses it
// twice and is cut at the bar, leaving "x-y". The name can come out empty, as for "plugin:" and
// "plugin:|fs".
TEST(IpcMessageTest, PluginNamesDropEveryPrefixAndStopAtTheFirstBar) {
  EXPECT_EQ(plugin_name("plugin:fs|read_file"), "fs");
  EXPECT_EQ(plugin_name("plugin:fs"), "fs");
  EXPECT_EQ(plugin_name("plugin:"), "");
  EXPECT_EQ(plugin_name("plugin:plugin:a|b|c"), "a");
  EXPECT_EQ(plugin_name("plugin:x-plugin:y|z"), "x-y");
  EXPECT_EQ(plugin_name("plugin:|fs"), "");
}

// Letters and digits of other scripts count too, so the check has to decode UTF-8 instead of
// testing bytes. The marks are hyphen, slash, colon and underscore, and the empty name is
// accepted.
TEST(EventNameTest, AcceptsLettersDigitsAndFourMarks) {
  for (const char* name : {"incoming-data", "main", "", "a/b:c_d-e", "Event2", "__proto__",
                           "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",  // 日本
                           "\xD9\xA3",                                 // Arabic-Indic three
                           "\xCE\xA9mega"}) {
    EXPECT_TRUE(is_valid_event_name(name)) << name;
  }
}

// Quotes, backslashes and line ends are among the refused characters, as are symbols outside
// letters and digits such as an emoji. Bytes that are not UTF-8 make the whole name invalid, even
// after good letters.
TEST(EventNameTest, RefusesEverythingElse) {
  for (const char* name : {"incoming data", "incoming.data", "a'b", "a\"b", "a\\b", "a;b", "a\nb",
                           "tab\t", "a(b)", "\xF0\x9F\x98\x80",  // an emoji
                           "\xE2\x80\xA8",                       // line separator
                           "bad\xFF"}) {
    EXPECT_FALSE(is_valid_event_name(name)) << name;
  }
}

}  // namespace
}  // namespace tarnwick::testing
