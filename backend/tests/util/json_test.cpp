// Tests of JSON string literals, against RapidJSON's own writer, and of reading members by key and
// type.
#include "util/json.hpp"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

namespace tarnwick::testing {
namespace {

// The string literal RapidJSON's own writer makes of a text.
std::string rapidjson_string(const std::string& text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  // Passing the size, here and when the buffer is copied out, keeps texts with null bytes whole.
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  return std::string(buffer.GetString(), buffer.GetSize());
}

TEST(JsonStringTest, EscapesExactlyAsRapidJsonsWriter) {
  std::vector<std::string> texts = {
      "",
      "plain",
      "\"quoted\"",
      "back\\slash\\\\",
      "\b\f\n\r\t",
      "\x7F",
      "/slash/",
      "</script>",
      "caf\xC3\xA9 \xE2\x80\xA8 \xE2\x80\xA9 \xF0\x9F\x98\x80",  // valid UTF-8, U+2028 raw
      "bad\xFF\xFE utf8\xC0\xAF cut\xE2\x80",                    // invalid bytes pass through
      std::string("nul\0in the middle\0", 19),
      "a\"b\\c\nd\x01</script>",
  };
  // Each of the 32 control characters stands alone, so a wrong escape is reported for that byte.
  // The string built next holds all 256 values in a row, which also covers neighbouring escapes
  // and bytes that are not UTF-8.
  for (int byte = 0; byte < 0x20; ++byte) texts.push_back(std::string(1, static_cast<char>(byte)));
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  texts.push_back(every_byte);
  for (const std::string& text : texts) {
    EXPECT_EQ(json_string(text), rapidjson_string(text)) << text;
    // Starting from "[" shows that the literal is added after what the string already held.
    std::string appended = "[";
    append_json_string(appended, text);
    EXPECT_EQ(appended, "[" + rapidjson_string(text)) << text;
  }
}

TEST(JsonStringTest, WritesControlCharactersWithTheirShortOrHexEscapes) {
  EXPECT_EQ(json_string("\x01\x1F\x0B"), R"("\u0001\u001F\u000B")");
  EXPECT_EQ(json_string("\b\f\n\r\t"), R"("\b\f\n\r\t")");
  EXPECT_EQ(json_string("\"\\"), R"("\"\\")");
}

TEST(JsonMemberTest, ReadsMembersOfTheirTypeOnly) {
  rapidjson::Document document;
  // "number" is the largest value 32 unsigned bits hold and "big" is one more, so the pair pins
  // the upper limit.
  document.Parse(R"({"text":"a\u0000b","number":4294967295,"big":4294967296,"negative":-1,)"
                 R"("null":null,"text":"second"})");
  ASSERT_TRUE(document.IsObject());
  // The length 3 is given because the value has a null in its middle; a view made from the bare
  // literal would end after "a".
  EXPECT_EQ(string_member(document, "text"), std::string_view("a\0b", 3));  // the first of two
  EXPECT_EQ(string_member(document, "number"), std::nullopt);
  EXPECT_EQ(string_member(document, "missing"), std::nullopt);
  EXPECT_EQ(uint32_member(document, "number"), 4294967295u);
  EXPECT_EQ(uint32_member(document, "big"), std::nullopt);
  EXPECT_EQ(uint32_member(document, "negative"), std::nullopt);
  EXPECT_EQ(uint32_member(document, "text"), std::nullopt);
  // A member whose value is null is still found, while an absent one gives a null pointer. The
  // ASSERT ends the test before the next line would dereference such a pointer.
  ASSERT_NE(find_member(document, "null"), nullptr);
  EXPECT_TRUE(find_member(document, "null")->IsNull());
  EXPECT_EQ(find_member(document, "absent"), nullptr);

  rapidjson::Document array;
  array.Parse("[1,2]");
  EXPECT_EQ(find_member(array, "text"), nullptr);  // not an object: no members at all
}

}  // namespace
}  // namespace tarnwick::testing
