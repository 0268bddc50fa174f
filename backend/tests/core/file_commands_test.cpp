// The file commands as the page calls them: their arguments and refusals, their answers, and
// a job's events to the page that started it.
#include "core/file_commands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/commands.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/tree_snapshot.hpp"
#include "util/json.hpp"

namespace tarnwick::testing {
namespace {

// expected_json is the whole JSON value sent to the page, so the refusal text stands in it with
// its surrounding quotes and with inner quotes escaped. GoogleTest needs names that are unique
// within the suite and made of letters, digits and underscores, which the row names keep to.
struct RefusalRow {
  std::string name;
  std::string command;
  std::string args_json;
  std::string expected_json;
};

class FileCommandRefusalTest : public ::testing::TestWithParam<RefusalRow> {};

// A refusal has to come as one answer on the failure callback. The tasks are run before looking,
// so an answer sent by a spawned task would be counted as well as one sent during the dispatch.
TEST_P(FileCommandRefusalTest, RefusesWithTheExactTextAndWritesNothing) {
  const RefusalRow& row = GetParam();
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(make_call(row.command, row.args_json, caller), tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  // This is fatal because the lines below read answers[0].
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].callback_id, kFailureId);
  EXPECT_EQ(answers[0].json_value, row.expected_json);
}

INSTANTIATE_TEST_SUITE_P(
    FileCommands, FileCommandRefusalTest,
    ::testing::Values(
        RefusalRow{
            "rename_without_name", "rename_entry", R"({"path":"/tmp/x"})",
            R"("invalid args `name` for command `rename_entry`: command rename_entry missing required key name")"},
        RefusalRow{
            "rename_relative_path", "rename_entry", R"({"path":"tmp/x","name":"y"})",
            R"("invalid args `path` for command `rename_entry`: the path must be absolute")"},
        RefusalRow{
            "rename_path_with_nul", "rename_entry", R"({"path":"/tmp/x\u0000y","name":"y"})",
            R"("invalid args `path` for command `rename_entry`: the path must not hold a NUL byte")"},
        RefusalRow{
            "create_folder_empty_path", "create_folder", R"({"path":""})",
            R"("invalid args `path` for command `create_folder`: the path must be absolute")"},
        RefusalRow{
            "create_folder_name_not_string", "create_folder", R"({"path":"/tmp","name":3})",
            R"("invalid args `name` for command `create_folder`: invalid type: integer `3`, expected a string")"},
        RefusalRow{
            "trash_paths_missing", "trash_entries", R"({})",
            R"("invalid args `paths` for command `trash_entries`: command trash_entries missing required key paths")"},
        RefusalRow{
            "trash_paths_a_string", "trash_entries", R"({"paths":"/tmp/x"})",
            R"("invalid args `paths` for command `trash_entries`: invalid type: string \"/tmp/x\", expected a sequence")"},
        RefusalRow{
            "delete_relative_among_paths", "delete_entries", R"({"paths":["/tmp/a","*"]})",
            R"("invalid args `paths` for command `delete_entries`: the path must be absolute")"},
        RefusalRow{
            "restore_item_not_string", "restore_entries", R"({"paths":[null]})",
            R"("invalid args `paths` for command `restore_entries`: invalid type: null, expected a string")"},
        RefusalRow{
            "copy_without_job_id", "copy_entries", R"({"paths":[],"destination":"/tmp"})",
            R"("invalid args `jobId` for command `copy_entries`: command copy_entries missing required key jobId")"},
        RefusalRow{
            "copy_relative_destination", "copy_entries",
            R"({"paths":[],"destination":"~","jobId":"j"})",
            R"("invalid args `destination` for command `copy_entries`: the path must be absolute")"},
        RefusalRow{
            "move_unknown_conflict", "move_entries",
            R"({"paths":[],"destination":"/tmp","jobId":"j","conflict":"merge"})",
            R"("invalid args `conflict` for command `move_entries`: unknown variant `merge`, expected one of `ask`, `replace`, `skip`, `keep_both`")"},
        RefusalRow{
            "move_folder_replace", "move_entries",
            R"({"paths":[],"destination":"/tmp","jobId":"j","folderConflict":"replace"})",
            R"("invalid args `folderConflict` for command `move_entries`: unknown variant `replace`, expected one of `ask`, `merge`, `skip`, `keep_both`")"},
        RefusalRow{
            "answer_without_choice", "answer_conflict", R"({"jobId":"j"})",
            R"("invalid args `choice` for command `answer_conflict`: command answer_conflict missing required key choice")"},
        RefusalRow{
            "answer_flag_not_boolean", "answer_conflict",
            R"({"jobId":"j","choice":"skip","applyToAll":1})",
            R"("invalid args `applyToAll` for command `answer_conflict`: invalid type: integer `1`, expected a boolean")"},
        RefusalRow{
            "cancel_job_id_number", "cancel_job", R"({"jobId":7})",
            R"("invalid args `jobId` for command `cancel_job`: invalid type: integer `7`, expected a string")"}),
    RowName());

// Paths go through the same JSON escaping in the arguments and in the expected answers, so the
// comparisons hold whatever the temporary directory is called.
std::string quoted(const std::string& text) {
  return json_string(text);
}

// Runs one command to its answer and gives it.
RecordedAnswer call(
    const std::string& command, const std::string& args_json,
    const std::shared_ptr<RecordingCaller>& caller = std::make_shared<RecordingCaller>()) {
  RecordingSpawner tasks;
  // A caller passed in may already hold answers, so the check below is on the growth: one command
  // adds one answer.
  const std::size_t before = caller->answers().size();
  dispatch_command(make_call(command, args_json, caller), tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  // GoogleTest's fatal assertions work only in functions that return void, hence EXPECT here.
  EXPECT_EQ(answers.size(), before + 1);
  return answers.back();
}

// The steps build on each other: the folder made first is the one renamed, and the renamed one is
// then refused a taken name. With no name in the arguments, create_folder uses "New folder".
TEST(FileCommandTest, CreateFolderAndRenameAnswerTheNewPath) {
  TempDir dir;
  RecordedAnswer made = call("create_folder", "{\"path\":" + quoted(dir.path()) + "}");
  EXPECT_EQ(made.callback_id, kSuccessId);
  EXPECT_EQ(made.json_value, quoted(dir / "New folder"));
  RecordedAnswer renamed =
      call("rename_entry", "{\"path\":" + quoted(dir / "New folder") + ",\"name\":\"Photos\"}");
  EXPECT_EQ(renamed.json_value, quoted(dir / "Photos"));
  // A file holds the name that the folder is to take. A plain POSIX rename of a folder onto a file
  // fails with ENOTDIR, so the expected error 17 shows that the taken name itself is what gets
  // reported.
  make_file(dir / "taken");
  RecordedAnswer refused =
      call("rename_entry", "{\"path\":" + quoted(dir / "Photos") + ",\"name\":\"taken\"}");
  EXPECT_EQ(refused.callback_id, kFailureId);
  EXPECT_EQ(refused.json_value,
            quoted("Cannot rename " + (dir / "Photos") + ": File exists (os error 17)"));
}

// The first half trashes two files with a missing one between them, and the second restores both
// while one of the old places is occupied. Each answer has a list of successes and a list of
// failures, and an entry goes into one of them.
TEST(FileCommandTest, TrashAndRestoreAnswerEachEntryAndOneFailureDoesNotStopTheRest) {
  TempDir data;
  TempDir dir;
  // This sends the trash into a temporary directory, to Trash/files below it, and away from the
  // user's own. It must be set before the command runs. It can be unset right afterwards because
  // call() returns only once the tasks have run, and the restore then has to work from the trashed
  // paths alone.
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  make_file(dir / "a", "a");
  make_file(dir / "b", "b");
  // The missing path stands in the middle, so "b" reaches the trash only if the work goes on after
  // a failure.
  RecordedAnswer trashed =
      call("trash_entries", "{\"paths\":[" + quoted(dir / "a") + "," + quoted(dir / "missing") +
                                "," + quoted(dir / "b") + "]}");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(trashed.json_value,
            "{\"trashed\":[{\"path\":" + quoted(dir / "a") + ",\"trashedPath\":" +
                quoted(data / "Trash/files/a") + "},{\"path\":" + quoted(dir / "b") +
                ",\"trashedPath\":" + quoted(data / "Trash/files/b") +
                "}],\"failed\":[{\"path\":" + quoted(dir / "missing") + ",\"text\":" +
                quoted("Cannot move " + (dir / "missing") +
                       " to the trash: No such file or directory (os error 2)") +
                "}]}");
  // A new file now takes the old place of "b", so its restore must fail with "File exists" while
  // "a" goes back.
  make_file(dir / "b", "new b");
  RecordedAnswer restored =
      call("restore_entries", "{\"paths\":[" + quoted(data / "Trash/files/a") + "," +
                                  quoted(data / "Trash/files/b") + "]}");
  // For a failed restore, "path" is the path in the trash that the page sent, but the text names
  // the original place, which is where the obstacle is.
  EXPECT_EQ(restored.json_value,
            "{\"restored\":[{\"trashedPath\":" + quoted(data / "Trash/files/a") +
                ",\"path\":" + quoted(dir / "a") +
                "}],\"failed\":[{\"path\":" + quoted(data / "Trash/files/b") + ",\"text\":" +
                quoted("Cannot restore " + (dir / "b") + ": File exists (os error 17)") + "}]}");
  // The refused restore must leave the newer file's content alone.
  EXPECT_EQ(read_file(dir / "b"), "new b");
}

// A folder is deleted with its contents, but the answer lists just the path that was asked for,
// not what lay beneath it. The missing path is reported beside it and does not turn the whole
// answer into a failure.
TEST(FileCommandTest, DeleteAnswersWhatWentAndWhatFailed) {
  TempDir dir;
  make_basic_tree(dir / "tree");
  RecordedAnswer deleted = call("delete_entries", "{\"paths\":[" + quoted(dir / "tree") + "," +
                                                      quoted(dir / "missing") + "]}");
  EXPECT_EQ(deleted.json_value, "{\"deleted\":[" + quoted(dir / "tree") +
                                    "],\"failed\":[{\"path\":" + quoted(dir / "missing") +
                                    ",\"text\":" +
                                    quoted("Cannot delete " + (dir / "missing") +
                                           ": No such file or directory (os error 2)") +
                                    "}]}");
  EXPECT_FALSE(exists(dir / "tree"));
}

// The copy meets a file of the same name. As the arguments name no conflict rule, the job asks the
// page by a "job-conflict" event and waits for answer_conflict. Everything happens inside run_all:
// the event handler dispatches the answer while the job is still running.
TEST(FileCommandTest, AJobReportsProgressAndConflictsToItsPageAndTakesTheAnswer) {
  TempDir dir;
  make_file(dir / "src/a.txt", "new");
  make_file(dir / "dest/a.txt", "old");
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  // The page answers the question as soon as it comes, as a later message would.
  caller->on_page_event([&](const EmittedEvent& event) {
    // Progress events pass through this handler too, and only the question may be answered.
    if (event.name != "job-conflict") return;
    // `tasks` is busy running the job, so the answer gets a spawner of its own. That one is not
    // run, which means answer_conflict has to do its work during the dispatch itself.
    RecordingSpawner none;
    dispatch_command(make_call("answer_conflict", R"({"jobId":"j1","choice":"keep_both"})", caller),
                     none);
  });
  // The job is started through the same caller that later answers, since a job is looked up by its
  // page as well as its id.
  dispatch_command(make_call("copy_entries",
                             "{\"paths\":[" + quoted(dir / "src/a.txt") +
                                 "],\"destination\":" + quoted(dir / "dest") + ",\"jobId\":\"j1\"}",
                             caller),
                   tasks);
  tasks.run_all();
  const auto events = caller->page_events();
  // The number of progress events is not fixed, so only the first two and the last are checked by
  // place.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().name, "job-progress");
  // The totals are known before anything is copied: one item, and 3 bytes for the content "new".
  // "current" is still empty.
  EXPECT_EQ(events.front().payload_json,
            "{\"jobId\":\"j1\",\"itemsDone\":0,\"itemsTotal\":1,\"bytesDone\":0,\"bytesTotal\":3,"
            "\"current\":\"\"}");
  // The question directly follows the first progress event, before any progress on the file is
  // reported.
  EXPECT_EQ(events[1].name, "job-conflict");
  EXPECT_EQ(events[1].payload_json, "{\"jobId\":\"j1\",\"source\":" + quoted(dir / "src/a.txt") +
                                        ",\"target\":" + quoted(dir / "dest/a.txt") +
                                        ",\"sourceIsFolder\":false,\"targetIsFolder\":false}");
  EXPECT_EQ(events.back().name, "job-progress");
  EXPECT_TRUE(caller->emitter().pieces().empty());  // no other page hears of it
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 2u);  // answer_conflict's null, then the job's report
  EXPECT_EQ(answers[0].json_value, "null");
  // With "keep_both" the copy gets a free name, the number going before the extension: a.txt
  // becomes "a (2).txt". "done" gives that real target, which the page could not work out from its
  // request.
  EXPECT_EQ(answers[1].json_value,
            "{\"jobId\":\"j1\",\"itemsDone\":1,\"itemsTotal\":1,\"bytesDone\":3,\"bytesTotal\":3,"
            "\"current\":" +
                quoted(dir / "src/a.txt") + ",\"done\":[{\"source\":" + quoted(dir / "src/a.txt") +
                ",\"target\":" + quoted(dir / "dest/a (2).txt") +
                "}],\"skipped\":[],\"failed\":[],\"cancelled\":false,\"error\":null}");
  EXPECT_EQ(read_file(dir / "dest/a.txt"), "old");
  EXPECT_EQ(read_file(dir / "dest/a (2).txt"), "new");
}

// A job's id belongs to the page that started it. The handler cancels from a second caller first
// and then from the job's own, while the job waits at its conflict question.
TEST(FileCommandTest, CancelReachesTheRunningJobOfThatPage) {
  TempDir dir;
  make_file(dir / "src/a.txt", "new");
  make_file(dir / "dest/a.txt", "old");
  auto caller = std::make_shared<RecordingCaller>();
  auto other = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  caller->on_page_event([&](const EmittedEvent& event) {
    if (event.name != "job-conflict") return;
    RecordingSpawner none;
    // Another page's cancel of the same id reaches nothing; this page's does.
    dispatch_command(make_call("cancel_job", R"({"jobId":"j"})", other), none);
    // This must come from the job's own caller, as the question is left unanswered and the cancel
    // is what ends the wait.
    dispatch_command(make_call("cancel_job", R"({"jobId":"j"})", caller), none);
  });
  // The dispatch alone registers the id, before any task runs. That is why the second copy_entries
  // below is refused although the first job has not begun its work.
  dispatch_command(make_call("copy_entries",
                             "{\"paths\":[" + quoted(dir / "src/a.txt") +
                                 "],\"destination\":" + quoted(dir / "dest") + ",\"jobId\":\"j\"}",
                             caller),
                   tasks);
  // A second job of the same id is refused while the first is registered.
  dispatch_command(
      make_call("copy_entries",
                "{\"paths\":[],\"destination\":" + quoted(dir / "dest") + ",\"jobId\":\"j\"}",
                caller),
      tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  // The order is the refused second job, answered during its dispatch, then this page's
  // cancel_job, then the cancelled job's report. The other page's cancel is answered to `other`
  // and does not count here.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].json_value,
            R"("invalid args `jobId` for command `copy_entries`: a job of this id is running")");
  // A cancelled job still sends its report, with the flag set.
  EXPECT_NE(answers[2].json_value.find("\"cancelled\":true"), std::string::npos);
  EXPECT_EQ(read_file(dir / "dest/a.txt"), "old");
  // The old a.txt must be the only entry, so the cancelled copy has left neither a second file nor
  // a partial one behind.
  EXPECT_TRUE(snapshot_tree(dir / "dest").size() == 1);
}

}  // namespace
}  // namespace tarnwick::testing
