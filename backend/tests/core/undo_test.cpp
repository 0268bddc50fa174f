// Undoing a finished operation from its record, and the refusals when the disk changed since.
#include "core/undo.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "core/commands.hpp"
#include "core/copy_job.hpp"
#include "core/trash.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/tree_snapshot.hpp"
#include "util/json.hpp"

namespace tarnwick::testing {
namespace {

// One case of the refusal table. `existing` stands for the whole disk: a path counts as present
// only when it is in the set. `expected_path` is compared only when a refusal comes back, so rows
// that expect none leave it empty.
struct RefusalRow {
  std::string name;
  UndoKind kind;
  std::set<std::string> existing;
  std::optional<Refusal> expected;
  std::string expected_path;
};

class UndoRefusalTest : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(UndoRefusalTest, JudgesFromWhatExists) {
  const RefusalRow& row = GetParam();
  // The decision is tested without touching the disk, because it learns what exists only through
  // this predicate. "/before" is where the entry was before the operation and "/now" is where the
  // operation left it.
  const auto refusal = undo_refusal(row.kind, {"/before", "/now"}, [&](const std::string& path) {
    return row.existing.count(path) > 0;
  });
  // Has to be an ASSERT: a mismatch ends the test here, so `*row.expected` below is dereferenced
  // only when it holds a value.
  ASSERT_EQ(refusal.has_value(), row.expected.has_value());
  if (refusal) {
    EXPECT_EQ(refusal->kind, *row.expected);
    EXPECT_EQ(refusal->path, row.expected_path);
  }
}

// A missing "/now" is refused as gone for rename, trash, copy and create_folder, and the refusal
// names "/now". An occupied "/before" is refused as taken only for rename, trash and move, which
// put the entry back there; for a copy the source is expected to be still in place. The trash_gone
// row has "/before" present and "/now" missing and expects undo_gone, so the missing entry is
// reported ahead of the occupied place.
INSTANTIATE_TEST_SUITE_P(
    Undo, UndoRefusalTest,
    ::testing::Values(
        RefusalRow{"rename_fine", UndoKind::rename, {"/now"}, std::nullopt, ""},
        RefusalRow{"rename_gone", UndoKind::rename, {}, Refusal::undo_gone, "/now"},
        RefusalRow{
            "rename_taken", UndoKind::rename, {"/now", "/before"}, Refusal::undo_taken, "/before"},
        RefusalRow{
            "trash_taken", UndoKind::trash, {"/now", "/before"}, Refusal::undo_taken, "/before"},
        RefusalRow{"trash_gone", UndoKind::trash, {"/before"}, Refusal::undo_gone, "/now"},
        RefusalRow{
            "move_taken", UndoKind::move, {"/now", "/before"}, Refusal::undo_taken, "/before"},
        RefusalRow{"copy_source_kept", UndoKind::copy, {"/now", "/before"}, std::nullopt, ""},
        RefusalRow{"copy_gone", UndoKind::copy, {"/before"}, Refusal::undo_gone, "/now"},
        RefusalRow{"new_folder_fine", UndoKind::create_folder, {"/now"}, std::nullopt, ""},
        RefusalRow{"new_folder_gone", UndoKind::create_folder, {}, Refusal::undo_gone, "/now"}),
    RowName());

class UndoTest : public ::testing::Test {
 protected:
  // Points the trash at a temporary directory, so the tests that trash something stay out of the
  // user's own trash and can look under data_ for the result. It has to run before the first trash
  // call of a test.
  void SetUp() override { setenv("XDG_DATA_HOME", data_.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  // Runs the undo and returns the texts of its failures in the order they were reported, so an
  // empty result means that nothing was refused. The number of items undone is left in `undone_`
  // for tests that check it too.
  std::vector<std::string> undo(UndoKind kind, const std::vector<UndoItem>& items) {
    std::vector<EntryFailure> failures;
    undone_ = undo_items(kind, items, failures).size();
    std::vector<std::string> texts;
    for (const EntryFailure& failure : failures) texts.push_back(error_text(failure.error));
    return texts;
  }

  TempDir data_;
  TempDir dir_;
  std::size_t undone_ = 0;
};

TEST_F(UndoTest, TrashIsUndoneByRestoringTheFileWithItsContent) {
  make_file(dir_ / "kept.txt", "content");
  auto trashed = trash_entry(dir_ / "kept.txt");
  ASSERT_TRUE(trashed.ok());
  // Each item is a pair of the earlier path and the present one. The present path comes from the
  // trash result instead of being built here, since the trash decides the name.
  EXPECT_TRUE(undo(UndoKind::trash, {{dir_ / "kept.txt", trashed.value().trashed_path}}).empty());
  EXPECT_EQ(read_file(dir_ / "kept.txt"), "content");
}

TEST_F(UndoTest, RenameAndMoveGoBackAndNeverOverwrite) {
  make_file(dir_ / "new name", "x");
  // No rename was run beforehand: the record alone says that "new name" used to be "old name", and
  // undo works from that.
  EXPECT_TRUE(undo(UndoKind::rename, {{dir_ / "old name", dir_ / "new name"}}).empty());
  EXPECT_EQ(read_file(dir_ / "old name"), "x");
  make_file(dir_ / "moved/a", "moved");
  make_file(dir_ / "a", "took the old place");
  // Taken after the fixtures are in place and just before the undo, so the comparison at the end
  // shows that a refused undo neither moved nor overwrote anything.
  const TreeSnapshot before = snapshot_tree(dir_.path());
  EXPECT_EQ(
      undo(UndoKind::move, {{dir_ / "a", dir_ / "moved/a"}, {dir_ / "b", dir_ / "moved/gone"}}),
      (std::vector<std::string>{"Cannot undo: " + (dir_ / "a") + " is taken",
                                "Cannot undo: " + (dir_ / "moved/gone") + " is gone"}));
  EXPECT_EQ(undone_, 0u);
  EXPECT_EQ(snapshot_tree(dir_.path()), before);
}

TEST_F(UndoTest, ACopyAndANewFolderGoToTheTrash) {
  make_file(dir_ / "src/a.txt", "a");
  make_dir(dir_ / "dest");
  // A real copy is run so that the undo gets the source and target from the transfer's own report;
  // the size check guards the `done[0]` accesses below.
  const TransferReport report =
      run_transfer({TransferKind::copy, {dir_ / "src/a.txt"}, dir_ / "dest"}, {});
  ASSERT_EQ(report.done.size(), 1u);
  make_dir(dir_ / "New folder");
  EXPECT_TRUE(undo(UndoKind::copy, {{report.done[0].source, report.done[0].target}}).empty());
  // A new folder has no earlier place, so its `before` is empty; judging this kind depends on
  // `now` alone.
  EXPECT_TRUE(undo(UndoKind::create_folder, {{"", dir_ / "New folder"}}).empty());
  EXPECT_FALSE(exists(dir_ / "dest/a.txt"));
  EXPECT_FALSE(exists(dir_ / "New folder"));
  EXPECT_EQ(read_file(dir_ / "src/a.txt"), "a");
  EXPECT_EQ(read_file(data_ / "Trash/files/a.txt"), "a");
}

TEST_F(UndoTest, TheCommandAnswersWhatWasUndoneAndWhatWasRefused) {
  make_file(dir_ / "b", "b");
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  // The first item can be undone, since "b" exists and "a" is free. The second cannot, since "d"
  // was never created. One call therefore has to answer with both an undone and a failed item.
  dispatch_command(
      make_call("undo_operation",
                "{\"kind\":\"rename\",\"items\":[{\"before\":" + json_string(dir_ / "a") +
                    ",\"now\":" + json_string(dir_ / "b") + "},{\"before\":" +
                    json_string(dir_ / "c") + ",\"now\":" + json_string(dir_ / "d") + "}]}",
                caller),
      tasks);
  dispatch_command(make_call("undo_operation", R"({"kind":"delete","items":[]})", caller), tasks);
  // Work handed to the spawner runs here, so the answers and the disk are looked at only
  // afterwards.
  tasks.run_all();
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].json_value,
            "{\"undone\":[{\"before\":" + json_string(dir_ / "a") + ",\"now\":" +
                json_string(dir_ / "b") + "}],\"failed\":[{\"path\":" + json_string(dir_ / "d") +
                ",\"text\":" + json_string("Cannot undo: " + (dir_ / "d") + " is gone") + "}]}");
  EXPECT_EQ(
      answers[1].json_value,
      R"("invalid args `kind` for command `undo_operation`: unknown variant `delete`, expected one of `create_folder`, `rename`, `trash`, `copy`, `move`")");
  EXPECT_EQ(read_file(dir_ / "a"), "b");
}

}  // namespace
}  // namespace tarnwick::testing
