/*
 * Pins the exact JSON text that the records of main/file_data.hpp turn into: a single record, a
 * folder listing and a payload with its done flag. Whole strings are compared, so a change in
 * member order, spacing or escaping fails here.
 */
#include <gtest/gtest.h>

#include "main/file_data.hpp"

namespace tarnwick::testing {
namespace {

const FileData kNotes{"notes.txt", "/home/ann/notes.txt", "file", false};
// The hex escape \x01 ends at "<", which is no hex digit.
const FileData kOdd{"a\"b\\c\nd\x01</script>", "/x/a\"b\\c\nd\x01</script>", "unknown", true};

TEST(RecordsJson, KeepsDeclarationOrderOnBothRoads) {
  EXPECT_EQ(
      to_json(kNotes),
      R"({"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false})");
  EXPECT_EQ(
      to_json(OpenDirReturn{"/home/ann", {kNotes}}),
      R"({"current_path":"/home/ann","file_data":[{"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false}]})");
  EXPECT_EQ(
      to_json(Payload{{kNotes}, true}),
      R"({"data":[{"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false}],"done":true})");
  // No records give an empty array, not null.
  EXPECT_EQ(to_json(Payload{{}, false}), R"({"data":[],"done":false})");
}

TEST(RecordsJson, EscapesTheStandardWay) {
  EXPECT_EQ(
      to_json(kOdd),
      R"({"name":"a\"b\\c\nd\u0001</script>","full_path":"/x/a\"b\\c\nd\u0001</script>","file_type":"unknown","is_dot_file":true})");
  // Bytes above ASCII pass through unescaped, even U+2028 (E2 80 A8).
  EXPECT_EQ(json_string("caf\xC3\xA9 \xE2\x80\xA8"), "\"caf\xC3\xA9 \xE2\x80\xA8\"");
}

}  // namespace
}  // namespace tarnwick::testing
