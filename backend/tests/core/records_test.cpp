// Tests of the records the page receives: their JSON form, escaping, kinds, and the compact form
// read back as exactly the records.
#include "core/records.hpp"

#include <gtest/gtest.h>

#include "tests/support/recording_fakes.hpp"
#include "util/json.hpp"

namespace tarnwick::testing {
namespace {

// No size, modification time or type is given, so the JSON expected for this record has null in
// those three members.
const FileData kNotes{"notes.txt", "/home/ann/notes.txt", EntryKind::file, false};
// Holds a quote, a backslash, a newline, a control byte and a closing tag. The hex escape \x01
// stops at "<" because that is no hex digit; a digit or a letter from a to f there would be read
// into it.
const FileData kOdd{"a\"b\\c\nd\x01</script>", "/x/a\"b\\c\nd\x01</script>", EntryKind::unknown,
                    true};

// Whole texts are compared, so merely reordering members fails here even though a JSON parser
// would accept the result.
TEST(RecordsJson, KeepsDeclarationOrderOnBothRoads) {
  EXPECT_EQ(
      record_json(kNotes),
      R"({"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false,"size":null,"modified":null,"type":null})");
  // The listing path is valid UTF-8, so no "current_path_bytes" member follows the records.
  EXPECT_EQ(
      to_json(OpenDirReturn{"/home/ann", {kNotes}}),
      R"({"current_path":"/home/ann","file_data":[{"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false,"size":null,"modified":null,"type":null}]})");
}

TEST(RecordsJson, EscapesTheStandardWay) {
  EXPECT_EQ(
      record_json(kOdd),
      R"({"name":"a\"b\\c\nd\u0001</script>","full_path":"/x/a\"b\\c\nd\u0001</script>","file_type":"unknown","is_dot_file":true,"size":null,"modified":null,"type":null})");
  EXPECT_EQ(json_string("caf\xC3\xA9 \xE2\x80\xA8"), "\"caf\xC3\xA9 \xE2\x80\xA8\"");
}

TEST(RecordsJson, KindsHaveThePagesNames) {
  EXPECT_EQ(entry_kind_text(EntryKind::file), "file");
  EXPECT_EQ(entry_kind_text(EntryKind::dir), "dir");
  EXPECT_EQ(entry_kind_text(EntryKind::unknown), "unknown");
  EXPECT_EQ(
      to_json(OpenDirReturn{"/", {{"d", "/d", EntryKind::dir, false}, kNotes}}),
      R"({"current_path":"/","file_data":[{"name":"d","full_path":"/d","file_type":"dir","is_dot_file":false,"size":null,"modified":null,"type":null},{"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false,"size":null,"modified":null,"type":null}]})");
}

TEST(RecordsJson, ARecordWhosePathIsNotTextCarriesItAfterTheFourMembers) {
  // The readable fields hold U+FFFD (EF BF BD) where the real path has the byte FF; the last
  // initializer keeps the real bytes.
  const FileData lossy{"clash\xEF\xBF\xBD.txt", "/t/clash\xEF\xBF\xBD.txt", EntryKind::file, false,
                       "/t/clash\xFF.txt"};
  // Standard base64 with padding: the three bytes "sh\xFF" give "c2j/", and the lone final "t"
  // gives "dA==".
  EXPECT_EQ(
      record_json(lossy),
      R"({"name":"clash�.txt","full_path":"/t/clash�.txt","file_type":"file","is_dot_file":false,"full_path_bytes":"L3QvY2xhc2j/LnR4dA==","size":null,"modified":null,"type":null})");
  // A listing of a folder whose own path is not text carries it after the records.
  EXPECT_EQ(
      to_json(OpenDirReturn{"/t/dir\xFF",
                            {{"ERROR", "ERROR", EntryKind::dir, false, "/t/dir\xFF/x\xFE"}}}),
      "{\"current_path\":\"/t/dir\xFF\",\"file_data\":[{\"name\":\"ERROR\",\"full_path\":\"ERROR\","
      "\"file_type\":\"dir\",\"is_dot_file\":false,\"full_path_bytes\":\"L3QvZGly/y94/g==\","
      "\"size\":null,\"modified\":null,\"type\":null}],"
      "\"current_path_bytes\":\"L3QvZGly/w==\"}");
}

TEST(CompactRecordsTest, ReadsBackAsExactlyTheRecords) {
  CompactRecords compact;
  for (const FileData& record : awkward_records()) compact.add(record);
  // The count has to be read before take(), which sets it back to zero.
  EXPECT_EQ(compact.size(), awkward_records().size());
  const std::string text = compact.take();
  const auto read = read_compact_records(text);
  // Must be an ASSERT, because the result is dereferenced next.
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(records_json(*read), records_json(awkward_records()));
  // Runs share parents, and only the one odd full path is spelled out.
  EXPECT_NE(
      text.find(
          R"("parents":["/home/ann/","/home/ann/docs/","","/home/ann/trailing/","/x/","/home/"])"),
      std::string::npos)
      << text;
  // Entries come as an index followed by a path: record 11 has a full path that is not its parent
  // followed by its name.
  EXPECT_NE(text.find(R"("paths":[11,"/elsewhere/entirely"])"), std::string::npos) << text;
  // One letter per record, in upper case for a dot file: records 0 and 1 are both files, but only
  // record 1 is a dot file, hence "fF".
  EXPECT_NE(text.find(R"("kinds":"fFdDuUffdfffd")"), std::string::npos) << text;
  // The one record whose full path is not its path carries it in base64.
  EXPECT_NE(text.find(R"("bytes":[7,"L2hvbWUvYW5uL2JhZP/+IG5hbWU="])"), std::string::npos) << text;
  // Only the links are named.
  EXPECT_NE(text.find(R"("links":[3,6])"), std::string::npos) << text;
  // Each distinct type crosses once; the rows name it by its index.
  EXPECT_NE(
      text.find(
          R"("sizes":[532,0,4096,null,null,null,18446744073709551615,12,null,1,null,null,null])"),
      std::string::npos)
      << text;
  // Records 0 and 1 share type 0 and record 2 has type 1; null marks a record without a type.
  EXPECT_NE(text.find(R"("types":[0,0,1,1,null,null,2,0,null,0,null,null,null])"),
            std::string::npos)
      << text;
  // The text sought stops after the third type's first string. Its last bytes need an ordinary
  // literal, since a raw one would keep \xE2 as four characters.
  EXPECT_NE(text.find(R"("type_table":[["text/plain","Plain text document","text"],)"
                      R"(["inode/directory","Folder","folder"],["x-odd/it's \"q\" \\ )"
                      "\xE2\x80\xA8\""),
            std::string::npos)
      << text;
}

TEST(RecordsJson, WritesDetailsAfterTheFourMembers) {
  EXPECT_EQ(
      record_json(awkward_records()[0]),
      R"({"name":"notes.txt","full_path":"/home/ann/notes.txt","file_type":"file","is_dot_file":false,)"
      R"("size":532,"modified":1733234700000,)"
      R"("type":{"mime":"text/plain","description":"Plain text document","kind":"text"}})");
  // A size of 0 is written as 0, not as null, and a negative modification time keeps its sign.
  EXPECT_NE(record_json(awkward_records()[1]).find(R"(true,"size":0,"modified":-86400000,)"),
            std::string::npos);
  // A link says so last; other records do not mention it.
  EXPECT_TRUE(record_json(awkward_records()[3])
                  .ends_with(R"("type":{"mime":"inode/directory","description":"Folder",)"
                             R"("kind":"folder"},"link":true})"))
      << record_json(awkward_records()[3]);
  EXPECT_EQ(record_json(awkward_records()[0]).find("link"), std::string::npos);
}

TEST(CompactRecordsTest, StartsAfreshAfterEachTake) {
  CompactRecords compact;
  // With nothing added the text is still complete, but "bytes" and "links" are absent rather than
  // empty.
  EXPECT_EQ(
      compact.take(),
      R"({"names":[],"kinds":"","parents":[],"runs":[],"paths":[],"sizes":[],"modified":[],"types":[],"type_table":[]})");
  compact.add(awkward_records()[0]);
  // Called only for its reset; the returned text is dropped.
  compact.take();
  compact.add(awkward_records()[2]);
  // This record has type index 1 in the full list above but 0 here, so the type table and the
  // parents were emptied as well.
  EXPECT_EQ(
      compact.take(),
      R"({"names":["docs"],"kinds":"d","parents":["/home/ann/"],"runs":[0,1],"paths":[],"sizes":[4096],"modified":[0],"types":[0],"type_table":[["inode/directory","Folder","folder"]]})");
  EXPECT_EQ(compact.size(), 0u);
}

TEST(ListingValueTest, PlainUpToTheThresholdCompactAbove) {
  OpenDirReturn listing{"/home/ann", {}};
  while (to_json(listing).size() <= kCompactListingBytes / 2) listing.file_data.push_back(kNotes);
  // The loop stops at the first record that takes the plain JSON past half the threshold, so this
  // listing is still below it.
  const PageValue small = listing_value(listing);
  EXPECT_EQ(small.form, ValueForm::json);
  EXPECT_EQ(small.text, to_json(listing));

  // Both calls must refer to the same container, since the two iterators form one range. The
  // unusual records make the round trip below cover more than repeated plain ones.
  listing.file_data.insert(listing.file_data.end(), awkward_records().begin(),
                           awkward_records().end());
  while (to_json(listing).size() <= kCompactListingBytes) listing.file_data.push_back(kNotes);
  const PageValue large = listing_value(listing);
  EXPECT_EQ(large.form, ValueForm::compact_listing);
  // The many copies of one record favour the compact form, which names their shared parent once
  // instead of repeating the full path and member names.
  EXPECT_LT(large.text.size(), to_json(listing).size() / 3);
  const auto read = read_compact_listing(large.text);
  ASSERT_TRUE(read);
  EXPECT_EQ(to_json(*read), to_json(listing));

  // A listed folder whose path is not text: its real path goes along in the compact form too.
  listing.current_path = "/home/ann/\xFF";
  const PageValue odd = listing_value(listing);
  EXPECT_EQ(odd.form, ValueForm::compact_listing);
  // The path's bytes come last, as in the plain form; the final two, "/" and FF, encode as "L/8=".
  EXPECT_TRUE(odd.text.ends_with(R"(,"current_path_bytes":"L2hvbWUvYW5uL/8="})"))
      << odd.text.substr(odd.text.size() - 80);
  const auto odd_read = read_compact_listing(odd.text);
  ASSERT_TRUE(odd_read);
  // The plain JSON includes "current_path_bytes", so equal texts show that the FF byte survived
  // the round trip.
  EXPECT_EQ(to_json(*odd_read), to_json(listing));
}

}  // namespace
}  // namespace tarnwick::testing
