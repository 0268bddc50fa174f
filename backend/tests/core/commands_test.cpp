#include "core/commands.hpp"

#include <gtest/gtest.h>

#include "tests/support/recording_fakes.hpp"
#include "tests/support/row_names.hpp"

namespace tarnwick::testing {
namespace {

struct DispatchRow {
  std::string name;  // of the test
  std::string command;
  std::string args_json;
  std::uint32_t expected_id;
  std::string expected_json;  // empty: only the callback is checked
};

class DispatchTest : public ::testing::TestWithParam<DispatchRow> {};

TEST_P(DispatchTest, AnswersWithTheExactText) {
  const DispatchRow& row = GetParam();
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(make_call(row.command, row.args_json, caller), tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].callback_id, row.expected_id);
  if (!row.expected_json.empty()) {
    EXPECT_EQ(answers[0].json_value, row.expected_json);
  }
}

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
            R"("invalid args `q` for command `search_files`: invalid type: integer `7`, expected a string")"}),
    RowName());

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
  EXPECT_EQ(caller->answers().size(), 4u);
}

TEST(DispatchSearch, RunsOnlyInsideTheSpawnedTask) {
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(make_call("search_files", "{}", caller), tasks);
  EXPECT_TRUE(caller->answers().empty());
  EXPECT_EQ(tasks.pending(), 1u);
  tasks.run_all();
  EXPECT_EQ(caller->answers().size(), 1u);
  EXPECT_TRUE(caller->emitter().events().empty());
}

}  // namespace
}  // namespace tarnwick::testing
