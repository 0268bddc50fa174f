// Tests of the command handler: the exact answer of each command, and how counts, watches, searches
// and listings run on workers and stop.
#include "core/commands.hpp"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "tests/support/compact_reader.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"
#include "tests/support/row_names.hpp"
#include "util/base64.hpp"
#include "util/json.hpp"
#include "util/standard_output.hpp"
#include "util/utf8.hpp"

namespace tarnwick::testing {
namespace {

// One call and the answer it must get. The name becomes part of the test's name, so it has to be
// unique and made of letters, digits and underscores, as GoogleTest demands.
struct DispatchRow {
  std::string name;  // of the test
  std::string command;
  std::string args_json;
  // Which of the call's two callbacks must be answered, kSuccessId or kFailureId.
  std::uint32_t expected_id;
  std::string expected_json;  // empty: only the callback is checked
};

class DispatchTest : public ::testing::TestWithParam<DispatchRow> {};

// Some commands answer while they are dispatched and others leave a task in the spawner, so
// run_all comes before the answers are read. Exactly one answer is demanded, which catches a call
// that is dropped as well as one that is answered twice.
TEST_P(DispatchTest, AnswersWithTheExactText) {
  const DispatchRow& row = GetParam();
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(make_call(row.command, row.args_json, caller), tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].callback_id, row.expected_id);
  // The listing of the root folder differs between machines, so its row leaves the text empty and
  // checks the callback alone.
  if (!row.expected_json.empty()) {
    EXPECT_EQ(answers[0].json_value, row.expected_json);
  }
}

// Arguments are checked in a fixed order and the first fault is the answer: q comes before the
// path, and the path and the options come before searchId. A bytes argument can stand in for the
// text, but is refused if malformed even when the text is there. A path with a NUL is refused, not
// cut short at it. For counts, a path of the wrong type fails the whole call, while one that
// cannot be read gives null in its place. Texts ending in a bracket and a quote need the R"x(
// form, since that pair would end a plain raw string.
INSTANTIATE_TEST_SUITE_P(
    Commands, DispatchTest,
    ::testing::Values(
        DispatchRow{"unknown_command", "open_thing", "{}", kFailureId,
                    R"("command open_thing not found")"},
        DispatchRow{"wrong_case", "Open_Root", "{}", kFailureId,
                    R"("command Open_Root not found")"},
        DispatchRow{"trailing_space", "open_root ", "{}", kFailureId,
                    R"("command open_root  not found")"},
        DispatchRow{"empty_name", "", "{}", kFailureId, R"("command  not found")"},
        DispatchRow{
            "open_dir_without_arguments", "open_dir", "{}", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: command open_dir missing required key fullPath")"},
        DispatchRow{
            "open_dir_path_is_an_integer", "open_dir", R"({"fullPath":5})", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: invalid type: integer `5`, expected a string")"},
        DispatchRow{
            "open_dir_path_under_another_key", "open_dir", R"({"path":"/"})", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: command open_dir missing required key fullPath")"},
        DispatchRow{
            "open_dir_path_is_null", "open_dir", R"({"fullPath":null})", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: invalid type: null, expected a string")"},
        DispatchRow{
            "open_dir_path_is_a_boolean", "open_dir", R"({"fullPath":true})", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: invalid type: boolean `true`, expected a string")"},
        DispatchRow{
            "open_dir_path_is_negative", "open_dir", R"({"fullPath":-2})", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: invalid type: integer `-2`, expected a string")"},
        DispatchRow{
            "open_dir_path_is_a_float", "open_dir", R"({"fullPath":1.5})", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: invalid type: floating point `1.5`, expected a string")"},
        DispatchRow{
            "open_dir_path_is_an_array", "open_dir", R"({"fullPath":[1]})", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: invalid type: sequence, expected a string")"},
        DispatchRow{
            "open_dir_path_is_an_object", "open_dir", R"({"fullPath":{}})", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: invalid type: map, expected a string")"},
        DispatchRow{"open_dir_missing_directory_extra_member_ignored", "open_dir",
                    R"({"fullPath":"/nonexistent-tarnwick","extra":1})", kFailureId,
                    R"x("Error reading directory No such file or directory (os error 2)")x"},
        DispatchRow{
            "open_file_path_under_another_key", "open_file", R"({"fullPath":"/x"})", kFailureId,
            R"("invalid args `path` for command `open_file`: command open_file missing required key path")"},
        DispatchRow{
            "watch_without_path", "watch_dir", R"({"fullPath":"/x"})", kFailureId,
            R"("invalid args `path` for command `watch_dir`: command watch_dir missing required key path")"},
        DispatchRow{
            "watch_path_is_a_number", "watch_dir", R"({"path":1})", kFailureId,
            R"("invalid args `path` for command `watch_dir`: invalid type: integer `1`, expected a string")"},
        DispatchRow{"watch_path_with_a_nul", "watch_dir", R"({"path":"/tmp\u0000/etc"})",
                    kFailureId, R"x("Error watching directory Invalid argument (os error 22)")x"},
        DispatchRow{"watch_answers_null", "watch_dir", R"({"path":"/tmp"})", kSuccessId, "null"},
        DispatchRow{
            "open_dir_bytes_is_a_number", "open_dir", R"({"fullPath":"/","fullPathBytes":5})",
            kFailureId,
            R"("invalid args `fullPathBytes` for command `open_dir`: invalid type: integer `5`, expected a string")"},
        DispatchRow{
            "open_dir_bytes_not_base64", "open_dir", R"({"fullPath":"/","fullPathBytes":"L3*"})",
            kFailureId,
            R"("invalid args `fullPathBytes` for command `open_dir`: invalid value: string \"L3*\", expected a path in base64")"},
        DispatchRow{"open_dir_bytes_in_place_of_the_text", "open_dir",
                    R"({"fullPathBytes":"L25vbmV4aXN0ZW50LXRhcm53aWNr"})", kFailureId,
                    R"x("Error reading directory No such file or directory (os error 2)")x"},
        DispatchRow{
            "open_dir_bytes_key_is_per_command", "open_dir",
            R"({"pathBytes":"L25vbmV4aXN0ZW50LXRhcm53aWNr"})", kFailureId,
            R"("invalid args `fullPath` for command `open_dir`: command open_dir missing required key fullPath")"},
        DispatchRow{
            "open_file_bytes_is_null", "open_file", R"({"path":"/x","pathBytes":null})", kFailureId,
            R"("invalid args `pathBytes` for command `open_file`: invalid type: null, expected a string")"},
        DispatchRow{"open_file_bytes_with_a_nul", "open_file", R"({"pathBytes":"L3RtcAAvZXRj"})",
                    kFailureId, R"x("Error opening file: Invalid argument (os error 22)")x"},
        DispatchRow{"watch_bytes_with_a_nul", "watch_dir", R"({"pathBytes":"L3RtcAAvZXRj"})",
                    kFailureId, R"x("Error watching directory Invalid argument (os error 22)")x"},
        DispatchRow{
            "watch_bytes_padded_wrongly", "watch_dir", R"({"path":"/tmp","pathBytes":"L3RtcA="})",
            kFailureId,
            R"("invalid args `pathBytes` for command `watch_dir`: invalid value: string \"L3RtcA=\", expected a path in base64")"},
        DispatchRow{
            "search_bytes_checked_after_the_query", "search_files", R"({"q":1,"pathBytes":2})",
            kFailureId,
            R"("invalid args `q` for command `search_files`: invalid type: integer `1`, expected a string")"},
        DispatchRow{
            "search_bytes_is_a_map", "search_files", R"({"q":"x","path":"/","pathBytes":{}})",
            kFailureId,
            R"("invalid args `pathBytes` for command `search_files`: invalid type: map, expected a string")"},
        DispatchRow{"open_root_ignores_arguments", "open_root", R"({"anything":[1,2]})", kSuccessId,
                    ""},
        DispatchRow{
            "search_without_arguments", "search_files", "{}", kFailureId,
            R"("invalid args `q` for command `search_files`: command search_files missing required key q")"},
        DispatchRow{
            "search_without_path", "search_files", R"({"q":"x"})", kFailureId,
            R"("invalid args `path` for command `search_files`: command search_files missing required key path")"},
        DispatchRow{
            "search_query_checked_first", "search_files", R"({"q":7,"path":3})", kFailureId,
            R"("invalid args `q` for command `search_files`: invalid type: integer `7`, expected a string")"},
        DispatchRow{
            "search_name_is_a_number", "search_files",
            R"({"q":"x","path":"/nonexistent-tarnwick","searchId":5})", kFailureId,
            R"("invalid args `searchId` for command `search_files`: invalid type: integer `5`, expected a string")"},
        DispatchRow{
            "search_name_is_null", "search_files",
            R"({"q":"x","path":"/nonexistent-tarnwick","searchId":null})", kFailureId,
            R"("invalid args `searchId` for command `search_files`: invalid type: null, expected a string")"},
        DispatchRow{
            "search_name_rule_is_a_string", "search_files",
            R"({"q":"x","path":"/nonexistent-tarnwick","matchNames":"yes"})", kFailureId,
            R"("invalid args `matchNames` for command `search_files`: invalid type: string \"yes\", expected a boolean")"},
        DispatchRow{
            "search_case_rule_is_a_number", "search_files",
            R"({"q":"x","path":"/nonexistent-tarnwick","ignoreCase":1})", kFailureId,
            R"("invalid args `ignoreCase` for command `search_files`: invalid type: integer `1`, expected a boolean")"},
        DispatchRow{
            "search_hidden_is_null", "search_files",
            R"({"q":"x","path":"/nonexistent-tarnwick","includeHidden":null})", kFailureId,
            R"("invalid args `includeHidden` for command `search_files`: invalid type: null, expected a boolean")"},
        DispatchRow{
            "search_options_checked_before_the_name", "search_files",
            R"({"q":"x","path":"/nonexistent-tarnwick","searchId":5,"ignoreCase":[]})", kFailureId,
            R"("invalid args `ignoreCase` for command `search_files`: invalid type: sequence, expected a boolean")"},
        DispatchRow{
            "search_with_every_option_runs", "search_files",
            R"({"q":"x","path":"/nonexistent-tarnwick","matchNames":true,"ignoreCase":false,"includeHidden":true})",
            kFailureId,
            R"x("Error getting entry: IO error for operation on /nonexistent-tarnwick: No such file or directory (os error 2)")x"},
        DispatchRow{
            "search_path_checked_before_the_name", "search_files", R"({"q":"x","searchId":[]})",
            kFailureId,
            R"("invalid args `path` for command `search_files`: command search_files missing required key path")"},
        DispatchRow{
            "stop_without_a_name", "stop_search", "{}", kFailureId,
            R"("invalid args `searchId` for command `stop_search`: command stop_search missing required key searchId")"},
        DispatchRow{
            "stop_name_is_a_number", "stop_search", R"({"searchId":1})", kFailureId,
            R"("invalid args `searchId` for command `stop_search`: invalid type: integer `1`, expected a string")"},
        DispatchRow{"stop_of_no_running_search_answers_null", "stop_search",
                    R"({"searchId":"never started"})", kSuccessId, "null"},
        DispatchRow{
            "count_without_paths", "count_entries", R"({"path":"/"})", kFailureId,
            R"("invalid args `paths` for command `count_entries`: command count_entries missing required key paths")"},
        DispatchRow{
            "count_paths_is_a_string", "count_entries", R"({"paths":"/tmp"})", kFailureId,
            R"("invalid args `paths` for command `count_entries`: invalid type: string \"/tmp\", expected a sequence")"},
        DispatchRow{
            "count_paths_is_null", "count_entries", R"({"paths":null})", kFailureId,
            R"("invalid args `paths` for command `count_entries`: invalid type: null, expected a sequence")"},
        DispatchRow{
            "count_path_is_a_number", "count_entries", R"({"paths":["/tmp",7]})", kFailureId,
            R"("invalid args `paths` for command `count_entries`: invalid type: integer `7`, expected a string")"},
        DispatchRow{"count_of_no_paths", "count_entries", R"({"paths":[]})", kSuccessId, "[]"},
        DispatchRow{"count_of_what_cannot_be_read", "count_entries",
                    R"({"paths":["/nonexistent-tarnwick","/tmp\u0000/etc",""]})", kSuccessId,
                    "[null,null,null]"},
        DispatchRow{
            "space_without_path", "file_system_space", R"({"paths":["/"]})", kFailureId,
            R"("invalid args `path` for command `file_system_space`: command file_system_space missing required key path")"},
        DispatchRow{
            "space_path_is_a_map", "file_system_space", R"({"path":{}})", kFailureId,
            R"("invalid args `path` for command `file_system_space`: invalid type: map, expected a string")"},
        DispatchRow{
            "space_of_a_missing_folder", "file_system_space", R"({"path":"/nonexistent-tarnwick"})",
            kFailureId,
            R"x("Error reading file system space: No such file or directory (os error 2)")x"},
        DispatchRow{"space_path_with_a_nul", "file_system_space", R"({"path":"/tmp\u0000/etc"})",
                    kFailureId,
                    R"x("Error reading file system space: Invalid argument (os error 22)")x"}),
    RowName());

// Counts cover only what lies directly in each folder, and the answers stand in the order of the
// paths, so the page can pair them by position.
TEST(DispatchCounts, CountsEachFolderOnAWorkerInTheOrderGiven) {
  TempDir dir;
  make_basic_tree(dir.path());  // docs/ (notes.txt, deep/), readme.md, .hidden, empty/
  // Makes docs hold three entries, one of them dotted, beside the four of the top folder: docs,
  // readme.md, .hidden and empty.
  make_file(dir / "docs/.dot");
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  // json_string quotes and escapes each path, so that no character in the name of the temporary
  // folder can break the arguments.
  const std::string args = R"({"paths":[)" + json_string(dir.path()) + "," +
                           json_string(dir / "docs") + "," + json_string(dir / "empty") + "," +
                           json_string(dir / "readme.md") + "]}";
  dispatch_command(make_call("count_entries", args, caller), tasks);
  // Nothing is read on the window's thread.
  EXPECT_TRUE(caller->answers().empty());
  // The call makes one task for its whole list, not one for each path.
  ASSERT_EQ(tasks.pending(), 1u);
  tasks.run_all();
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].callback_id, kSuccessId);
  // An empty folder gives zeros while readme.md, which is a file, gives null. The two must stay
  // distinct: nothing inside is not the same as not countable.
  EXPECT_EQ(answers[0].json_value, R"([{"entries":4,"dot_files":1},{"entries":3,"dot_files":1},)"
                                   R"({"entries":0,"dot_files":0},null])");
}

TEST(DispatchCounts, AFolderClosedToTheUserCountsAsNull) {
  TempDir dir;
  make_unreadable_dir(dir.path());
  // Root could read the locked folder whatever its mode, so the whole call runs as an unprivileged
  // user and only the answer's text is brought back out.
  const std::string answer = run_unprivileged([&] {
    auto caller = std::make_shared<RecordingCaller>();
    RecordingSpawner tasks;
    dispatch_command(
        make_call("count_entries", R"({"paths":[)" + json_string(dir / "locked") + "]}", caller),
        tasks);
    tasks.run_all();
    // at() throws if there is no answer, where an index would read past the end.
    return caller->answers().at(0).json_value;
  });
  EXPECT_EQ(answer, "[null]");
}

TEST(DispatchSpace, GivesTheRoomOfTheFileSystemOnAWorker) {
  TempDir dir;
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(
      make_call("file_system_space", R"({"path":)" + json_string(dir.path()) + "}", caller), tasks);
  // No answer may exist before the task runs: asking a slow file system for its room must not hold
  // up the thread that dispatches.
  EXPECT_TRUE(caller->answers().empty());
  tasks.run_all();
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(answers[0].callback_id, kSuccessId);
  rapidjson::Document space;
  space.Parse(answers[0].json_value.c_str());
  ASSERT_TRUE(space.IsObject()) << answers[0].json_value;
  // Exactly two members, with "free" first, so adding or reordering one is a visible change of the
  // answer.
  ASSERT_EQ(space.MemberCount(), 2u);
  EXPECT_STREQ(space.MemberBegin()->name.GetString(), "free");
  // Both types are checked before GetUint64 is called, because RapidJSON requires the value to be
  // of that type.
  ASSERT_TRUE(space["free"].IsUint64() && space["size"].IsUint64());
  struct statvfs expected;
  ASSERT_EQ(statvfs(dir.path().c_str(), &expected), 0);
  // statvfs counts blocks in units of f_frsize. The cast comes before the product, so that it is
  // formed in 64 bits: 1048576 blocks of 4096 bytes make 4294967296, one more than 32 bits can
  // hold.
  EXPECT_EQ(space["size"].GetUint64(),
            static_cast<std::uint64_t>(expected.f_blocks) * expected.f_frsize);
  // Other processes may use or release room between the two readings, so the free space is only
  // held against an upper bound, while the size can be compared exactly.
  EXPECT_LE(space["free"].GetUint64(), space["size"].GetUint64());
}

// The empty path is a valid argument and is handed on like a folder, whereas a number or a path
// with a NUL is refused before it reaches the caller.
TEST(DispatchWatch, HandsTheFolderToTheCallerAndTheEmptyPathStops) {
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  for (const char* args :
       {R"({"path":"/tmp/a b"})", R"({"path":""})", R"({"path":5})", R"({"path":"/x\u0000y"})"}) {
    dispatch_command(make_call("watch_dir", args, caller), tasks);
  }
  // Refused arguments watch nothing; nothing waits in the task runtime.
  EXPECT_EQ(caller->watched(), (std::vector<std::string>{"/tmp/a b", ""}));
  EXPECT_EQ(tasks.pending(), 0u);
  // All four calls are answered without run_all, the refused ones included, so watching is settled
  // during dispatch.
  EXPECT_EQ(caller->answers().size(), 4u);
}

// Two folders whose names show alike: "clash\xFF" (not UTF-8) and "clash\uFFFD", the text a
// search shows for the first. A command given the first's real bytes acts on the first alone.
TEST(DispatchPaths, TheRealBytesNameTheirOwnFolderNotTheOneThatShowsAlike) {
  TempDir dir;
  const std::string real = dir / "clash\xFF";
  // EF BF BD is U+FFFD in UTF-8, the character that replaces a byte which is not text. Turning the
  // first name into text therefore gives exactly this second name.
  const std::string shown_alike = dir / "clash\xEF\xBF\xBD";
  make_file(real + "/real.txt");
  make_file(shown_alike + "/other.txt");
  // The byte FF cannot stand in valid UTF-8, so the real path travels through the JSON arguments
  // as base64.
  const std::string bytes = base64_encode(real);
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;

  // The text deliberately names the other folder. Only if the bytes take precedence does the
  // listing show real.txt and not other.txt.
  dispatch_command(
      make_call("open_dir",
                R"({"fullPath":")" + shown_alike + R"(","fullPathBytes":")" + bytes + R"("})",
                caller),
      tasks);
  // This call and the next give the bytes alone, which must be enough without any text.
  dispatch_command(make_call("watch_dir", R"({"pathBytes":")" + bytes + R"("})", caller), tasks);
  dispatch_command(
      make_call("search_files", R"({"q":"txt","pathBytes":")" + bytes + R"("})", caller), tasks);
  ::testing::internal::CaptureStdout();
  tasks.run_all();
  // The search's lines are written by a thread of their own: all of them, before the capture
  // ends, or they would reach the next test's.
  ASSERT_TRUE(
      wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(caller->watched(), std::vector<std::string>{real});
  struct stat real_file {};
  ASSERT_EQ(lstat((real + "/real.txt").c_str(), &real_file), 0);
  // The time is worked out here from the file itself, in whole milliseconds: 2 seconds and
  // 345678901 nanoseconds give 2000 + 345 = 2345, the rest being cut off and not rounded.
  const std::int64_t modified_ms = static_cast<std::int64_t>(real_file.st_mtim.tv_sec) * 1000 +
                                   real_file.st_mtim.tv_nsec / 1000000;
  const auto answers = caller->answers();
  // The watch is answered during dispatch and so comes first, although it was sent second. The
  // listing's answer follows at index 1 and the search's at index 2.
  ASSERT_EQ(answers.size(), 3u);
  ASSERT_EQ(answers[1].callback_id, kSuccessId) << answers[1].json_value;
  // The listing is small, so it comes as plain JSON: its entries show as "ERROR", each with
  // its real path, and the folder's own path goes along.
  EXPECT_EQ(answers[1].json_value,
            "{\"current_path\":\"" + real +
                "\",\"file_data\":[{\"name\":\"ERROR\",\"full_path\":"
                "\"ERROR\",\"file_type\":\"file\",\"is_dot_file\":false,\"full_path_bytes\":\"" +
                base64_encode(real + "/real.txt") +
                "\",\"size\":0,\"modified\":" + std::to_string(modified_ms) +
                ",\"type\":{\"mime\":\"text/plain\",\"description\":\"Plain text "
                "document\",\"kind\":\"text\"}}],\"current_path_bytes\":\"" +
                bytes + "\"}");
  // Matches reach the page through the emitter in pieces, not in the search's answer, so they are
  // put together before they are checked.
  const auto matches = joined_records(caller->emitter().pieces());
  ASSERT_EQ(matches.size(), 1u);
  // Unlike the listing, which shows "ERROR" for such a path, a match carries the lossy text. Its
  // real bytes go along in both cases, so a later command can still act on the right file.
  EXPECT_EQ(matches[0].full_path, to_utf8_lossy(real + "/real.txt"));
  EXPECT_EQ(matches[0].path_bytes, real + "/real.txt");
  EXPECT_EQ(matches[0].kind, EntryKind::file);
  // Given only the text, the command acts on exactly that text.
  dispatch_command(make_call("open_dir", R"({"fullPath":")" + shown_alike + R"("})", caller),
                   tasks);
  tasks.run_all();
  // Finding other.txt shows that the text was not quietly led back to the folder whose name merely
  // shows alike.
  EXPECT_NE(caller->answers().back().json_value.find("other.txt"), std::string::npos);
}

TEST(DispatchSearch, RunsOnlyInsideTheSpawnedTask) {
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  // These arguments lack everything a search needs, yet no refusal comes before the task runs:
  // even the check of the arguments belongs to the task.
  dispatch_command(make_call("search_files", "{}", caller), tasks);
  EXPECT_TRUE(caller->answers().empty());
  EXPECT_EQ(tasks.pending(), 1u);
  tasks.run_all();
  EXPECT_EQ(caller->answers().size(), 1u);
  // A search refused for its arguments must not send the page a single piece of a result.
  EXPECT_TRUE(caller->emitter().pieces().empty());
}

TEST(DispatchSearch, AStopIsAnsweredAtOnceAndANamedSearchIsKnownUntilItEnds) {
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  // The start folder is missing on purpose. A search that really walks must fail on it, so a
  // success can only come from one that was stopped first.
  dispatch_command(make_call("search_files",
                             R"({"q":"x","path":"/nonexistent-tarnwick","searchId":"s1"})", caller),
                   tasks);
  dispatch_command(make_call("search_files", R"({"q":"x","path":"/nonexistent-tarnwick"})", caller),
                   tasks);
  EXPECT_EQ(caller->searches().size(), 2u) << "every search is known, named or not";
  // Sent while both searches still wait, so s1 is already stopped when its task begins. The
  // unnamed search cannot be meant by this call and has to run on.
  dispatch_command(make_call("stop_search", R"({"searchId":"s1"})", caller), tasks);
  // The stop's own answer is the only one so far and keeps index 0. The named and the unnamed
  // search follow at 1 and 2, in the order they were dispatched.
  ASSERT_EQ(caller->answers().size(), 1u);
  EXPECT_EQ(caller->answers()[0].json_value, "null");
  EXPECT_EQ(tasks.pending(), 2u) << "stopping runs no task";

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // The output is captured before the tasks run, because the searches write their closing lines to
  // the real standard streams.
  tasks.run_all();
  // The lines are written by a thread of their own.
  ASSERT_TRUE(
      wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  ::testing::internal::GetCapturedStderr();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The stopped search walked nothing (its start would have been an error line) and ended as
  // a finished one does; the other ran to its end, and failed, its start being missing.
  EXPECT_EQ(out, "Done searching\nDone searching\n");
  // Stopped or failed, a search is forgotten once it ends, so a later stop cannot reach it.
  EXPECT_EQ(caller->searches().size(), 0u);
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[1].callback_id, kSuccessId);
  // A stopped search answers null on the success callback, so the page need not treat a stop as an
  // error.
  EXPECT_EQ(answers[1].json_value, "null");
  EXPECT_EQ(answers[2].callback_id, kFailureId);
  EXPECT_EQ(answers[2].json_value,
            R"x("Error getting entry: IO error for operation on /nonexistent-tarnwick: No such )x"
            R"x(file or directory (os error 2)")x");
  // One text for each search: the named one marks its stream with its searchId, by which the page
  // can tell streams apart, and the unnamed one adds nothing.
  EXPECT_EQ(caller->emitter().stream_members(),
            (std::vector<std::string>{R"({"searchId":"s1"})", ""}));
}

TEST(DispatchSearch, APageGoneStopsEverySearchNamedOrNot) {
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  // Starting at "/" makes a missed stop plain: the search would walk the whole file system and
  // print what it found.
  for (const char* args : {R"({"q":"x","path":"/","searchId":"s1"})", R"({"q":"x","path":"/"})"}) {
    dispatch_command(make_call("search_files", args, caller), tasks);
  }
  EXPECT_EQ(tasks.pending_walks(), 2u) << "walks wait in a queue of their own";
  // Called while both walks still wait, so each finds itself stopped before its first entry.
  // Having no name does not exempt a search here, as it does from stop_search.
  caller->searches().stop_all();
  ::testing::internal::CaptureStdout();
  tasks.run_all();
  ASSERT_TRUE(
      wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  // Neither walked a single entry of "/".
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Done searching\nDone searching\n");
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 2u);
  // Each ends with the null of a finished search, not with an error.
  for (const auto& answer : answers) EXPECT_EQ(answer.json_value, "null");
}

// Three listings of one page in a row: the first runs, the second waits until the third takes
// its place and is refused at once; the first sees that it is superseded and is refused too,
// and the third is answered with its folder.
TEST(DispatchListing, ANewerListingOfThePageSupersedesTheOlderOnes) {
  TempDir dir;
  // Only the first and third folders are made. Should the second listing ever be read, its answer
  // would be a missing directory and not the refusal expected below.
  make_file(dir / "first/a");
  make_file(dir / "third/c");
  auto caller = std::make_shared<RecordingCaller>();
  auto other_page = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  // Takes the page as an argument, because listings supersede one another only within one caller.
  const auto listing = [&](const std::string& folder, std::shared_ptr<RecordingCaller> page) {
    // The slash binds tighter than the plus signs, so the full path is formed first and then set
    // between the two pieces of JSON.
    dispatch_command(make_call("open_dir", R"({"fullPath":")" + dir / folder + R"("})", page),
                     tasks);
  };
  listing("first", caller);
  listing("second-missing", caller);
  EXPECT_EQ(tasks.pending(), 1u) << "one listing of a page runs, the next waits";
  EXPECT_TRUE(caller->answers().empty());
  // Takes the waiting place of the second listing, which is refused here during dispatch. The
  // running first one cannot be answered until its task goes on.
  listing("third", caller);
  listing("first", other_page);  // another page's listing is its own
  // One running listing for each of the two pages; the third listing still waits and is not yet a
  // task.
  EXPECT_EQ(tasks.pending(), 2u);
  const std::string refusal = R"("Listing superseded by a newer one")";
  // Only the second listing has been answered, before any task has run.
  ASSERT_EQ(caller->answers().size(), 1u);
  EXPECT_EQ(caller->answers()[0].callback_id, kFailureId);
  EXPECT_EQ(caller->answers()[0].json_value, refusal);

  // The third listing becomes a task only when the first one ends, so this has to run tasks that
  // are added while it works, not just the two pending now.
  tasks.run_all();
  const auto answers = caller->answers();
  // In order of arrival: the second listing's refusal, the first one's refusal, and the third
  // one's folder.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[1].callback_id, kFailureId);
  EXPECT_EQ(answers[1].json_value, refusal);
  EXPECT_EQ(answers[2].callback_id, kSuccessId);
  EXPECT_NE(answers[2].json_value.find(dir / "third/c"), std::string::npos);
  // A listing still counted here would make the page's next one wait with nothing left to start
  // it.
  EXPECT_EQ(caller->listings().in_flight(), 0u);
  ASSERT_EQ(other_page->answers().size(), 1u);
  // The other page asked for the same folder as the superseded listing and still gets it, since
  // each caller keeps its own listings.
  EXPECT_EQ(other_page->answers()[0].callback_id, kSuccessId);

  // With nothing in flight, the next listing starts at once.
  listing("first", caller);
  EXPECT_EQ(tasks.pending(), 1u);
  tasks.run_all();
  EXPECT_EQ(caller->answers().back().callback_id, kSuccessId);
}

TEST(DispatchSearch, ARefusedNameIsForgottenToo) {
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  // The name is valid but q is missing, so the task refuses the search before any walk.
  dispatch_command(make_call("search_files", R"({"searchId":"s1"})", caller), tasks);
  tasks.run_all();
  // The refusal must take the same way out as a finished search. Otherwise the name would stay
  // registered with no search behind it.
  EXPECT_EQ(caller->searches().size(), 0u);
  ASSERT_EQ(caller->answers().size(), 1u);
  EXPECT_EQ(caller->answers()[0].callback_id, kFailureId);
}

}  // namespace
}  // namespace tarnwick::testing
