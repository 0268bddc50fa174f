#include "core/records.hpp"

#include <gtest/gtest.h>

#include "tests/support/recording_fakes.hpp"
#include "util/json.hpp"

namespace tarnwick::testing {
namespace {

const FileData kNotes{"notes.txt", "/home/ann/notes.txt", EntryKind::file, false};
const FileData kOdd{"a\"b\\c\nd\x01</script>", "/x/a\"b\\c\nd\x01</script>", EntryKind::unknown,
                    true};

TEST(RecordsJson, KeepsDeclarationOrderOnBothRoads) {
  EXPECT_EQ(
      record_json(kNotes),
      R"({"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false})");
  EXPECT_EQ(
      to_json(OpenDirReturn{"/home/ann", {kNotes}}),
      R"({"current_path":"/home/ann","file_data":[{"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false}]})");
  EXPECT_EQ(
      payload_json({kNotes}, true),
      R"({"data":[{"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false}],"done":true})");
  EXPECT_EQ(payload_json({}, false), R"({"data":[],"done":false})");
}

TEST(RecordsJson, EscapesTheStandardWay) {
  EXPECT_EQ(
      record_json(kOdd),
      R"({"name":"a\"b\\c\nd\u0001</script>","full_path":"/x/a\"b\\c\nd\u0001</script>","file_type":"unknown","is_dot_file":true})");
  EXPECT_EQ(json_string("caf\xC3\xA9 \xE2\x80\xA8"), "\"caf\xC3\xA9 \xE2\x80\xA8\"");
}

TEST(RecordsJson, KindsHaveThePagesNames) {
  EXPECT_EQ(entry_kind_text(EntryKind::file), "file");
  EXPECT_EQ(entry_kind_text(EntryKind::dir), "dir");
  EXPECT_EQ(entry_kind_text(EntryKind::unknown), "unknown");
  EXPECT_EQ(
      to_json(OpenDirReturn{"/", {{"d", "/d", EntryKind::dir, false}, kNotes}}),
      R"({"current_path":"/","file_data":[{"name":"d","full_path":"/d","file_type":"dir","is_dot_file":false},{"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false}]})");
}

TEST(PayloadTextTest, GrowsAndClosesEitherWayWithoutLosingMatches) {
  PayloadText payload;
  EXPECT_EQ(payload.closed_size(false), payload.closed(false).size());
  EXPECT_EQ(payload.closed(true), R"({"data":[],"done":true})");
  payload.add(kNotes);
  EXPECT_EQ(payload.closed(false), payload_json({kNotes}, false));
  payload.add(kNotes);
  EXPECT_EQ(payload.closed_size(true), payload_json({kNotes, kNotes}, true).size());
  EXPECT_EQ(payload.closed(true), payload_json({kNotes, kNotes}, true));
  EXPECT_EQ(payload.closed(false),
            "{\"data\":[" + record_json(kNotes) + "," + record_json(kNotes) + "],\"done\":false}");
}

}  // namespace
}  // namespace tarnwick::testing
