// The scripts the bridge hands a page: their forms, and what the page runtime makes of them in
// node.
#include "bridge/page_scripts.hpp"

#include <gtest/gtest.h>

#include "tests/bridge/node_scripts.hpp"
#include "util/utf8.hpp"

namespace tarnwick::testing {
namespace {

// Compares generated scripts with exact text and runs some in node to see what a page would
// receive. An answer script is the runtime call head, the callback id and the value, the value
// being written either as a literal or as a JSON.parse call on a quoted string. Size and first
// character choose the form, and the tests follow the escaping that each form needs. The names are
// fixed so that expected scripts can be written out in full.
const BridgeNames kNames{"4f0b2c9e-8a51-4d3e-9b7a-0c1d2e3f4a5b",
                         "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d",
                         "3c2b1a09-8f7e-4d6c-9b5a-4e3d2c1b0a9f"};
// The common start of the expected scripts for callback 7; the tests add the value and the closing
// bracket. It is built from kNames, which must therefore be defined above it.
const std::string kAnswer7 = runtime_call_head(kNames, RuntimeMethod::answer) + "7,";

// The bytes of a text in hexadecimal, to carry any text into a script unchanged.
std::string hex_of(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Bytes are taken as unsigned because a negative char would give a negative index into the
  // digits. The byte 0xE2 becomes "e2".
  for (const unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// An object whose JSON text is exactly `length` bytes long.
std::string object_of_length(std::size_t length, char filler = 'x') {
  // The frame is 8 bytes, so a length of 10240 takes 10232 fillers. The length must be at least 8,
  // as the subtraction is unsigned and would wrap.
  const std::string frame = "{\"k\":\"\"}";
  return "{\"k\":\"" + std::string(length - frame.size(), filler) + "\"}";
}

TEST(AnswerValueFormTest, OnlyLargeObjectsAndArraysUseTheParser) {
  struct Row {
    std::size_t length;
    char first;
    AnswerValueForm form;
  };
  // 10240 bytes is still a literal and 10241 is the first size to use the parser, and then only if
  // the text starts with a brace or square bracket. Strings, numbers and null stay literals at any
  // of these sizes.
  for (const Row& row : {Row{10240, '{', AnswerValueForm::json_literal},
                         Row{10241, '{', AnswerValueForm::json_parse_call},
                         Row{10241, '[', AnswerValueForm::json_parse_call},
                         Row{10241, '"', AnswerValueForm::json_literal},
                         Row{10241, '1', AnswerValueForm::json_literal},
                         Row{10241, 'n', AnswerValueForm::json_literal},
                         Row{20, '{', AnswerValueForm::json_literal}}) {
    EXPECT_EQ(answer_value_form(row.length, row.first, row.length), row.form) << row.length;
  }
}

TEST(AnswerValueFormTest, ParserCallsOf2To30Minus2BytesFallBackToLiterals) {
  // JSON.parse(' + quoted + ') is 14 bytes longer than the quoted text.
  const std::size_t longest_parse_call = kParseCallLimitBytes - 1;
  // This is 2^30 - 2. The lengths are passed as plain numbers, so no text of that size is built.
  EXPECT_EQ(kParseCallLimitBytes, 1073741822u);
  // The finished call is one byte under the limit here. One more quoted byte makes it reach the
  // limit exactly, and the value is written as a literal instead.
  EXPECT_EQ(answer_value_form(900'000'000, '{', longest_parse_call - 14),
            AnswerValueForm::json_parse_call);
  EXPECT_EQ(answer_value_form(900'000'000, '{', kParseCallLimitBytes - 14),
            AnswerValueForm::json_literal);
  EXPECT_EQ(answer_value_form(900'000'000, '[', kParseCallLimitBytes),
            AnswerValueForm::json_literal);
}

TEST(AnswerScriptTest, QuotedLengthCountsEveryEscape) {
  EXPECT_EQ(single_quoted_length(R"({"a":"b"})"), 9u);
  EXPECT_EQ(single_quoted_length(R"({"a":"it's"})"), 13u);
  EXPECT_EQ(single_quoted_length(R"({"a":"\\"})"), 12u);
  EXPECT_EQ(single_quoted_length("[\"\xE2\x80\xA8\"]"), 10u);
}

TEST(AnswerScriptTest, SmallValuesAreWrittenAsLiterals) {
  const std::string script = answer_script(kNames, 7, R"({"a":"it's \"q\" \\ done"})");
  // The value appears unchanged: a literal is not inside a quoted string, so its apostrophe and
  // backslashes need no further escape.
  EXPECT_EQ(script, kAnswer7 + R"({"a":"it's \"q\" \\ done"}))");
  EXPECT_EQ(script.find("JSON.parse"), std::string::npos);
  EXPECT_EQ(answer_script(kNames, 7, object_of_length(10240)).find("JSON.parse"),
            std::string::npos);
}

TEST(AnswerScriptTest, LargeObjectsGoThroughTheParserWithEscapedQuotesAndBackslashes) {
  // In the JSON text this is one apostrophe and two backslashes, which stand for a single
  // backslash in the value.
  const std::string value =
      "{\"k\":\"it's a \\\\ path\",\"pad\":\"" + std::string(10300, 'p') + "\"}";
  ASSERT_GT(value.size(), kLargeAnswerBytes);
  const std::string script = answer_script(kNames, 7, value);
  // Quoting doubles the two backslashes to four and puts one before the apostrophe. Without that
  // the apostrophe would end the script's string early.
  EXPECT_TRUE(script.starts_with(kAnswer7 + R"(JSON.parse('{"k":"it\'s a \\\\ path","pad")"))
      << script.substr(0, 200);
}

TEST(AnswerScriptTest, LineSeparatorsAreEscapedInBothForms) {
  const std::string separators = "\xE2\x80\xA8 and \xE2\x80\xA9";
  const std::string small = "\"" + separators + "\"";
  // The padding lifts this value over the size limit so that it takes the parser form, while the
  // small one is a literal.
  const std::string large = "[\"" + separators + std::string(10300, 'x') + "\"]";
  for (const std::string& value : {small, large}) {
    const std::string script = answer_script(kNames, 7, value);
    EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(script.find("\xE2\x80\xA9"), std::string::npos);
    EXPECT_NE(script.find("\\u2028 and \\u2029"), std::string::npos);
  }
}

// A message can carry names that are not UTF-8 (a lone surrogate escape decodes to such
// bytes) and errors echo them; WebKit would run nothing of a script holding them.
TEST(AnswerScriptTest, InvalidUtf8InTheValueBecomesReplacementCharactersInBothForms) {
  const std::string pad(10300, 'p');
  struct Row {
    std::string value;
    std::string written;
  };
  // A byte that can start no valid sequence is replaced on its own, so \xED\xB0\x80 gives three
  // replacement characters and \xC0\xAF two. The cut sequence \xE2\x80 was a valid beginning and
  // gives one for both bytes.
  const Row rows[] = {
      {"\"a\xFF b\"", "\"a\xEF\xBF\xBD b\""},
      {"\"command \xED\xB0\x80 not found\"",
       "\"command \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD not found\""},
      {"\"cut \xE2\x80\"", "\"cut \xEF\xBF\xBD\""},
      {"[\"" + pad + "\xC0\xAF\"]", "JSON.parse('[\"" + pad + "\xEF\xBF\xBD\xEF\xBF\xBD\"]')"},
  };
  for (const Row& row : rows) {
    const std::string script = answer_script(kNames, 7, row.value);
    EXPECT_TRUE(is_valid_utf8(script)) << row.value.substr(0, 40);
    EXPECT_EQ(script, kAnswer7 + row.written + ")") << row.value.substr(0, 40);
  }
}

TEST(AnswerScriptTest, NodeReceivesExactlyTheValueInEveryForm) {
  // A raw string, so the backslashes are JSON escapes. The part with a backslash right before an
  // apostrophe catches escaping done in the wrong order, where one escape would undo the other.
  const std::string tricky = R"(it's \"quoted\", a \\ backslash, \\' both, \n newline)";
  // The first three values are small and become literals; the last three exceed 10240 bytes and go
  // through the parser. The backslash count is even because JSON needs them in pairs: 22000 in the
  // text mean 11000 in the value.
  const std::vector<std::string> values = {
      "null",
      "\"" + tricky + "\"",
      "{\"text\":\"" + tricky + "\",\"separator\":\"\xE2\x80\xA8|\xE2\x80\xA9\"}",
      "[\"" + tricky + "\",\"" + std::string(12000, 'y') + "\"]",
      "{\"text\":\"" + tricky + "\xE2\x80\xA8\",\"pad\":\"" + std::string(12000, '\'') + "\"}",
      "[\"" + std::string(22000, '\\') + "\"]",
  };
  // The expected value goes in as hexadecimal so that it does not depend on the escaping under
  // test. The callback is the window property "_7", matching the id given to answer_script.
  for (const std::string& value : values) {
    // The callback compares what it receives with node's own parse of the JSON text.
    const std::string script =
        page_prelude(kNames) + "const expected = JSON.parse(Buffer.from('" + hex_of(value) +
        "', 'hex').toString());\n"
        "Object.defineProperty(window, '_7', {configurable: true, value: (received) =>"
        " process.stdout.write(String(JSON.stringify(received) === "
        "JSON.stringify(expected)))});\n" +
        answer_script(kNames, 7, value);
    EXPECT_EQ(run_in_node(script), "true") << value.substr(0, 60);
  }
}

TEST(AnswerScriptTest, AMissingCallbackOnlyWarns) {
  // console.warn is redirected to standard output and no callback 99 is defined. The output is the
  // warning alone, so the answer neither throws nor prints anything else.
  const std::string printed = run_in_node(
      page_prelude(kNames) + "console.warn = (text) => process.stdout.write('warned: ' + text);\n" +
      answer_script(kNames, 99, "[1]"));
  EXPECT_EQ(printed,
            "warned: no callback with id 99 exists; the page was probably reloaded while its "
            "command was still running");
}

TEST(SideButtonScriptTest, HandsThePageAMouseupOfButton3Or4) {
  const std::string page =
      "const window = { dispatchEvent: (event) => process.stdout.write("
      "[event.type, event.init.button, event.init.bubbles, event.init.cancelable].join(' ') + "
      "';') };\n"
      "class MouseEvent { constructor(type, init) { this.type = type; this.init = init; } }\n";
  // In a DOM mouse event, button 3 is the back button and 4 the forward button.
  EXPECT_EQ(run_in_node(page + side_button_script(SideButton::back)), "mouseup 3 true true;");
  EXPECT_EQ(run_in_node(page + side_button_script(SideButton::forward)), "mouseup 4 true true;");
}

}  // namespace
}  // namespace tarnwick::testing

namespace tarnwick {
namespace {

TEST(EditRequestScriptTest, AsksThePagesEditFunctionAndFallsBackToText) {
  // The script is an expression and not a statement, so its result can be put in an array. The
  // stub answers differently for "copy" and other names, which shows that the name is passed on
  // and the function's result returned unchanged.
  const std::string asked = "const window = globalThis; window['" + std::string(kEditFunction) +
                            "'] = (name) => name === 'copy' ? 'done' : 'search';"
                            "process.stdout.write([" +
                            edit_request_script("copy") + ", " + edit_request_script("selectAll") +
                            "].join(' '));";
  EXPECT_EQ(testing::run_in_node(asked), "done search");
  // The page defines no edit function here, so the expression must yield "text" without throwing.
  const std::string missing =
      "const window = globalThis; process.stdout.write(" + edit_request_script("undo") + ");";
  EXPECT_EQ(testing::run_in_node(missing), "text");
}

}  // namespace
}  // namespace tarnwick
