// The Trash place's commands as the page calls them: their refusals, the items listed with their
// origin, counting, restoring and deleting with a job's progress events.
#include "core/trash_commands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/commands.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"
#include "tests/support/tree_snapshot.hpp"
#include "util/json.hpp"

namespace tarnwick::testing {
namespace {

// Sends the trash commands through dispatch_command with recording fakes for the page and the task
// runner, then compares the JSON answers and the files on disk. Refused arguments are a table run
// by one parameterized test. The other tests share a fixture that points XDG_DATA_HOME at a
// temporary folder, and mostly go through call(), which dispatches, runs the queued tasks and
// returns the newest answer. The cancel test dispatches by hand, because it has to act between
// queueing the work and run_all.
struct RefusalRow {
  std::string name;
  std::string command;
  std::string args_json;
  std::string expected_json;
};

class TrashCommandRefusalTest : public ::testing::TestWithParam<RefusalRow> {};

// No fixture redirects the home trash here, so a row belongs in this table only if its command is
// refused while the arguments are read.
TEST_P(TrashCommandRefusalTest, RefusesWithTheExactText) {
  const RefusalRow& row = GetParam();
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(make_call(row.command, row.args_json, caller), tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  // Fatal on purpose: the lines below index answers[0], which must not be read from an empty list.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].callback_id, kFailureId);
  // The refusal is itself a JSON string, so the expected text carries its outer quotes and its
  // escapes, as in \"/a\".
  EXPECT_EQ(answers[0].json_value, row.expected_json);
}

// The name field becomes part of the test name, so it must be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    TrashCommands, TrashCommandRefusalTest,
    ::testing::Values(
        RefusalRow{
            "restore_without_paths", "restore_from_trash", R"({})",
            R"("invalid args `paths` for command `restore_from_trash`: command restore_from_trash missing required key paths")"},
        RefusalRow{
            "restore_relative_path", "restore_from_trash", R"({"paths":["files/a"]})",
            R"("invalid args `paths` for command `restore_from_trash`: the path must be absolute")"},
        RefusalRow{
            "delete_paths_not_list", "delete_from_trash", R"({"paths":"/a"})",
            R"("invalid args `paths` for command `delete_from_trash`: invalid type: string \"/a\", expected a sequence")"},
        RefusalRow{
            "delete_path_with_nul", "delete_from_trash", R"({"paths":["/a\u0000b"]})",
            R"("invalid args `paths` for command `delete_from_trash`: the path must not hold a NUL byte")"},
        RefusalRow{
            "empty_job_not_string", "empty_trash", R"({"jobId":7})",
            R"("invalid args `jobId` for command `empty_trash`: invalid type: integer `7`, expected a string")"}),
    [](const auto& info) { return info.param.name; });

// Gives text as a JSON string with its quotes, so the same helper builds both the arguments sent
// and the answers expected, whatever characters the temporary path holds.
std::string quoted(const std::string& text) {
  return json_string(text);
}

// Runs one command to its end and returns its answer. The default caller is made anew for each
// call; a test passes its own when it also wants to read the progress events.
RecordedAnswer call(
    const std::string& command, const std::string& args_json,
    const std::shared_ptr<RecordingCaller>& caller = std::make_shared<RecordingCaller>()) {
  RecordingSpawner tasks;
  // A caller passed in may already hold answers from earlier commands, so the check is for one
  // more than before, not for exactly one.
  const std::size_t before = caller->answers().size();
  dispatch_command(make_call(command, args_json, caller), tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  // An ASSERT cannot be used in a function that returns a value. The check only records a failure,
  // and back() still needs at least one answer to exist.
  EXPECT_EQ(answers.size(), before + 1);
  return answers.back();
}

// Points the home trash at a fresh folder for one test.
class TrashCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string before setenv, because the pointer from getenv may stop being valid
    // once the variable changes.
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    setenv("XDG_DATA_HOME", (data_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      // A variable that was unset goes back to unset, since set-but-empty is a different state for
      // later tests in this process.
      unsetenv("XDG_DATA_HOME");
    }
  }
  std::string trash() const { return data_ / "data/Trash"; }
  // The answer has the form {"items":N}. Cutting the 9 characters before the number leaves, for
  // example, "12}", and stoull stops at the brace and gives 12.
  std::uint64_t count() {
    const RecordedAnswer counted = call("count_trash", "{}");
    EXPECT_EQ(counted.callback_id, kSuccessId);
    return std::stoull(counted.json_value.substr(std::string("{\"items\":").size()));
  }

  // The trash and the user's files live in separate folders, so a snapshot of one does not take in
  // the other.
  TempDir data_;
  TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_F(TrashCommandTest, ListsTheHomeTrashItemsWithOriginAndMakesTheTrashToWatch) {
  // Nothing has made the trash yet, so this first listing must create its folders itself;
  // otherwise the page would have no folder to watch.
  const RecordedAnswer empty = call("list_trash", "{}");
  EXPECT_EQ(empty.callback_id, kSuccessId);
  // The closing brace in the searched text pins homeTrash as the last key of the answer.
  EXPECT_NE(empty.json_value.find(",\"homeTrash\":" + quoted(trash() + "/files") + "}"),
            std::string::npos)
      << empty.json_value;
  EXPECT_TRUE(exists(trash() + "/info"));
  // Compared as a difference, so the test does not depend on the count starting at zero.
  const std::uint64_t before = count();
  make_file(dir_ / "a.txt", "alpha");
  make_file(dir_ / "b.txt", "beta");
  call("trash_entries",
       "{\"paths\":[" + quoted(dir_ / "a.txt") + "," + quoted(dir_ / "b.txt") + "]}");
  EXPECT_EQ(count(), before + 2);
  const RecordedAnswer listed = call("list_trash", "{}");
  EXPECT_NE(listed.json_value.find("\"full_path\":" + quoted(trash() + "/files/a.txt")),
            std::string::npos);
  // Searching for the origin and the next key together also fixes their order in the item.
  EXPECT_NE(listed.json_value.find("\"original_path\":" + quoted(dir_ / "a.txt") + ",\"deleted\":"),
            std::string::npos)
      << listed.json_value;
}

TEST_F(TrashCommandTest, RestoreAndDeleteAnswerEachItemWithProgressEvents) {
  make_file(dir_ / "keep.txt", "keep");
  make_file(dir_ / "drop.txt", "drop");
  make_file(dir_ / "taken.txt", "old");
  call("trash_entries", "{\"paths\":[" + quoted(dir_ / "keep.txt") + "," +
                            quoted(dir_ / "drop.txt") + "," + quoted(dir_ / "taken.txt") + "]}");
  // Takes the old path again after the trashing, so the restore below has one item that succeeds
  // and one that fails in the same command.
  make_file(dir_ / "taken.txt", "new");
  auto caller = std::make_shared<RecordingCaller>();
  const RecordedAnswer restored =
      call("restore_from_trash",
           "{\"jobId\":\"r1\",\"paths\":[" + quoted(trash() + "/files/keep.txt") + "," +
               quoted(trash() + "/files/taken.txt") + "]}",
           caller);
  // A failed item does not fail the command: it is listed under "failed" by its path in the trash,
  // while its text names the old path that was taken.
  EXPECT_EQ(restored.json_value,
            "{\"restored\":[{\"trashedPath\":" + quoted(trash() + "/files/keep.txt") +
                ",\"path\":" + quoted(dir_ / "keep.txt") +
                "}],\"failed\":[{\"path\":" + quoted(trash() + "/files/taken.txt") + ",\"text\":" +
                quoted("Cannot restore " + (dir_ / "taken.txt") + ": File exists (os error 17)") +
                "}]}");
  EXPECT_EQ(read_file(dir_ / "keep.txt"), "keep");
  EXPECT_EQ(read_file(dir_ / "taken.txt"), "new");
  const auto events = caller->page_events();
  // Two items give three events: the first names item one with 0 of 2 done, and the last has 2 of
  // 2 done and an empty current. The failed item counts as done too.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].payload_json,
            "{\"jobId\":\"r1\",\"itemsDone\":0,\"itemsTotal\":2,\"bytesDone\":0,\"bytesTotal\":0,"
            "\"current\":" +
                quoted(trash() + "/files/keep.txt") + "}");
  EXPECT_EQ(events[2].payload_json,
            "{\"jobId\":\"r1\",\"itemsDone\":2,\"itemsTotal\":2,\"bytesDone\":0,\"bytesTotal\":0,"
            "\"current\":\"\"}");

  // keep.txt is back at its old path by now, so it stands for a real file outside the trash that a
  // delete must refuse and leave alone.
  const RecordedAnswer deleted =
      call("delete_from_trash", "{\"paths\":[" + quoted(trash() + "/files/drop.txt") + "," +
                                    quoted(dir_ / "keep.txt") + "]}");
  EXPECT_EQ(deleted.json_value,
            "{\"deleted\":[" + quoted(trash() + "/files/drop.txt") +
                "],\"failed\":[{\"path\":" + quoted(dir_ / "keep.txt") +
                ",\"text\":" + quoted((dir_ / "keep.txt") + " is not in a trash") + "}]}");
  EXPECT_FALSE(exists(trash() + "/files/drop.txt"));
  EXPECT_FALSE(exists(trash() + "/info/drop.txt.trashinfo"));
  EXPECT_EQ(read_file(dir_ / "keep.txt"), "keep");
  // The item whose restore failed must still be in the trash with its old content.
  EXPECT_EQ(read_file(trash() + "/files/taken.txt"), "old");
}

TEST_F(TrashCommandTest, ACancelledDeleteStopsBeforeItsNextItemAndDeletesNothingMore) {
  make_file(dir_ / "one", "1");
  make_file(dir_ / "two", "2");
  call("trash_entries", "{\"paths\":[" + quoted(dir_ / "one") + "," + quoted(dir_ / "two") + "]}");
  const TreeSnapshot before = snapshot_tree(trash());
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  // This only queues the job. call() would run it at once and leave no moment for the cancel.
  dispatch_command(make_call("delete_from_trash",
                             "{\"jobId\":\"d1\",\"paths\":[" + quoted(trash() + "/files/one") +
                                 "," + quoted(trash() + "/files/two") + "]}",
                             caller),
                   tasks);
  // The cancel comes before the job's worker starts: no item is deleted.
  RecordingSpawner none;
  // The spawner none is never run, so the cancel has to take effect during its own dispatch. It
  // finds the job by the shared id d1.
  dispatch_command(make_call("cancel_job", R"({"jobId":"d1"})", caller), none);
  tasks.run_all();
  const auto answers = caller->answers();
  // One answer belongs to the cancel and one to the delete. The delete's comes last because its
  // task runs after the cancel was dispatched.
  ASSERT_EQ(answers.size(), 2u);
  // A cancelled job still answers in the usual form, with each item it did not reach listed as
  // failed with the text Cancelled.
  EXPECT_EQ(answers.back().json_value,
            "{\"deleted\":[],\"failed\":[{\"path\":" + quoted(trash() + "/files/one") +
                ",\"text\":\"Cancelled\"},{\"path\":" + quoted(trash() + "/files/two") +
                ",\"text\":\"Cancelled\"}]}");
  EXPECT_EQ(snapshot_tree(trash()), before);
}

TEST_F(TrashCommandTest, RestoreRefusesWhatIsNotAnItemOfThisUsersTrash) {
  // Shaped as a trash, with an info file, but no trash of this user: nothing moves.
  make_file(dir_ / "fake/files/x", "x");
  // The info file is well formed and its old path is free, so the refusal can rest only on where
  // the folder lies.
  make_file(dir_ / "fake/info/x.trashinfo", "[Trash Info]\nPath=" + (dir_ / "out") + "\n");
  // Gives the real trash a files folder, so that the path files/.. below exists and must be
  // refused for its last part, not for being absent.
  make_file(trash() + "/files/y", "y");
  const TreeSnapshot before = snapshot_tree(dir_.path());
  const RecordedAnswer restored =
      call("restore_from_trash", "{\"paths\":[" + quoted(dir_ / "fake/files/x") + "," +
                                     quoted(trash() + "/files/..") + "]}");
  EXPECT_EQ(restored.json_value,
            "{\"restored\":[],\"failed\":[{\"path\":" + quoted(dir_ / "fake/files/x") +
                ",\"text\":" + quoted((dir_ / "fake/files/x") + " is not in a trash") +
                "},{\"path\":" + quoted(trash() + "/files/..") +
                ",\"text\":" + quoted(trash() + "/files/.. is not in a trash") + "}]}");
  // The snapshot would also show an entry named out, the place a wrongly accepted restore would
  // have written to.
  EXPECT_EQ(snapshot_tree(dir_.path()), before);
}

}  // namespace
}  // namespace tarnwick::testing
