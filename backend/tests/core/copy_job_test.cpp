// Copy and move jobs on fixture trees, with the faults made real: a full small volume, a
// source removed mid-job, permission denied from an unprivileged child, a cancel mid-file, a
// folder copied into itself; the trees are compared before and after.
#include "core/copy_job.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/fixture_tree.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/small_volume.hpp"
#include "tests/support/tree_snapshot.hpp"

namespace tarnwick::testing {
namespace {

// Runs transfers on real temporary trees and checks both the returned TransferReport and what is
// left on disk. The helpers copy_all and move_all build the request for run_transfer; a test adds
// hooks when it must answer a conflict, watch progress or cancel. Trees are compared through
// snapshots, whose keys are paths relative to the folder given, so a source and its copy compare
// equal under different roots. Snapshots of a source have to be taken before the job, as a move
// takes it away. Conflict rules are also checked without a disk, through decide_conflict.
TransferReport copy_all(std::vector<std::string> sources, const std::string& destination,
                        ConflictChoice files = ConflictChoice::ask,
                        ConflictChoice folders = ConflictChoice::ask,
                        const TransferHooks& hooks = {}) {
  return run_transfer({TransferKind::copy, std::move(sources), destination, files, folders}, hooks);
}

// Passes empty hooks, so a move started here reports no progress, cannot be cancelled and has
// nobody to ask; a test that sets up a conflict should name its choices.
TransferReport move_all(std::vector<std::string> sources, const std::string& destination,
                        ConflictChoice files = ConflictChoice::ask,
                        ConflictChoice folders = ConflictChoice::ask) {
  return run_transfer({TransferKind::move, std::move(sources), destination, files, folders}, {});
}

// Keeps the report's order, so one comparison with a vector checks the number, order and wording
// of the failures. An error that ended the job is in report.stopped and does not show up here.
std::vector<std::string> failure_texts(const TransferReport& report) {
  std::vector<std::string> texts;
  for (const EntryFailure& failure : report.failures) texts.push_back(error_text(failure.error));
  return texts;
}

// A file of `bytes` bytes that differ along the file, so that a wrong offset shows.
std::string patterned(std::size_t bytes) {
  std::string content(bytes, '\0');
  // The factor 7 makes neighbouring bytes differ but repeats every 256 bytes, so the block number
  // is added to tell 4096-byte blocks apart: byte 0 is 0, while byte 4096 is (28672 + 1) & 0xFF =
  // 1.
  for (std::size_t at = 0; at < bytes; ++at)
    content[at] = static_cast<char>((at * 7 + at / 4096) & 0xFF);
  return content;
}

TEST(CopyJobTest, CopiesATreeWithLinksAsLinksModesAndTimes) {
  TempDir dir;
  make_basic_tree(dir / "src/tree");
  make_link("readme.md", dir / "src/tree/to_readme");
  // Resolves to the outside folder from src/tree and from dest/tree alike, as both lie two levels
  // below the root. Following it would bring in the 1 MiB file and raise the item total above 10.
  make_link("../../outside", dir / "src/tree/to_outside");
  make_dir(dir / "outside");
  make_file(dir / "outside/big", patterned(1 << 20));
  chmod((dir / "src/tree/readme.md").c_str(), 0640);
  chmod((dir / "src/tree/docs").c_str(), 0750);
  // Access and modification time are both set far in the past, so a copy that kept the time of its
  // own writing could not match by chance.
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, (dir / "src/tree/readme.md").c_str(), old_times, 0);
  make_dir(dir / "dest");
  const TreeSnapshot source = snapshot_tree(dir / "src");
  const TreeSnapshot outside = snapshot_tree(dir / "outside");

  std::vector<TransferProgress> seen;
  TransferHooks hooks;
  // Stores a copy of each report, so the first and last can be compared once the job is over: the
  // first must come before any item is done, the last when items and bytes have both reached their
  // totals.
  hooks.progress = [&](const TransferProgress& progress) { seen.push_back(progress); };
  const TransferReport report =
      copy_all({dir / "src/tree"}, dir / "dest", ConflictChoice::ask, ConflictChoice::ask, hooks);

  EXPECT_TRUE(report.failures.empty()) << ::testing::PrintToString(failure_texts(report));
  EXPECT_FALSE(report.stopped);
  ASSERT_EQ(report.done.size(), 1u);
  EXPECT_EQ(report.done[0].target, dir / "dest/tree");
  // Compares the two parent folders, so an extra entry beside dest/tree would fail as well as a
  // difference inside it.
  EXPECT_EQ(snapshot_tree(dir / "dest"), snapshot_tree(dir / "src"));
  EXPECT_EQ(snapshot_tree(dir / "src"), source);
  EXPECT_EQ(snapshot_tree(dir / "outside"), outside);
  struct stat status;
  ASSERT_EQ(lstat((dir / "dest/tree/readme.md").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 1000000000);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().items_done, 0u);
  EXPECT_EQ(seen.back().items_done, seen.back().items_total);
  EXPECT_EQ(seen.back().items_total, 10u);  // the basic tree's 8 entries and 2 links
  EXPECT_EQ(seen.back().bytes_done, seen.back().bytes_total);
}

// The pipe has no writer, so a plain blocking open for reading would hang the job; it has to be
// recognised by its type first. The skip is reported among the failures, and the ordinary file
// beside it is still copied.
TEST(CopyJobTest, SpecialFilesAreSkippedWithAMessage) {
  TempDir dir;
  make_file(dir / "src/before.txt", "b");
  // Needs the src folder, which make_file has just created along with before.txt.
  ASSERT_EQ(mkfifo((dir / "src/pipe").c_str(), 0600), 0);
  make_dir(dir / "dest");
  const TransferReport report = copy_all({dir / "src"}, dir / "dest");
  EXPECT_EQ(failure_texts(report), std::vector<std::string>{"Skipped " + (dir / "src/pipe") +
                                                            ": special files are not copied"});
  EXPECT_EQ(read_file(dir / "dest/src/before.txt"), "b");
  EXPECT_FALSE(exists(dir / "dest/src/pipe"));
}

// Copying an item onto itself is not treated as a conflict: the choices are left at ask with
// nobody to answer, yet both items end up in done. For a file the number goes before the extension
// and moves past taken names, so report.pdf becomes "report (3).pdf" because (2) exists. A
// folder's dot is not an extension, so folder.v1 becomes "folder.v1 (2)".
TEST(CopyJobTest, PastingIntoTheSameFolderMakesACopyWithAFreeName) {
  TempDir dir;
  make_file(dir / "report.pdf", "r");
  make_file(dir / "report (2).pdf", "taken");
  make_basic_tree(dir / "folder.v1");
  const TransferReport report = copy_all({dir / "report.pdf", dir / "folder.v1"}, dir.path());
  ASSERT_EQ(report.done.size(), 2u);
  EXPECT_EQ(report.done[0].target, dir / "report (3).pdf");
  EXPECT_EQ(report.done[1].target, dir / "folder.v1 (2)");
  EXPECT_EQ(read_file(dir / "report (3).pdf"), "r");
  EXPECT_EQ(read_file(dir / "report (2).pdf"), "taken");
  EXPECT_EQ(snapshot_tree(dir / "folder.v1 (2)"), snapshot_tree(dir / "folder.v1"));
}

// One conflict and its expected outcome: the two choices in force, then whether each side is a
// folder. The name only labels the row and is not passed to decide_conflict.
struct DecisionRow {
  std::string name;
  ConflictChoice files;
  ConflictChoice folders;
  bool source_is_folder;
  bool target_is_folder;
  ConflictAction expected;
};

class ConflictDecisionTest : public ::testing::TestWithParam<DecisionRow> {};

// Checks the rule by itself, with no files involved, so a failing row points at the decision and
// not at the copying.
TEST_P(ConflictDecisionTest, FollowsTheChoiceForTheKind) {
  const DecisionRow& row = GetParam();
  EXPECT_EQ(decide_conflict(row.files, row.folders, row.source_is_folder, row.target_is_folder),
            row.expected);
}

using C = ConflictChoice;
using A = ConflictAction;
// The folder choice counts only when both sides are folders; otherwise the file choice decides, so
// a folder meeting a file under skip and merge gives skip. Two choices do not map straight to
// their action: replace for two folders becomes ask, so a folder is not replaced outright, and
// merge used as a file choice becomes keep_both, since a file has nothing to merge with.
INSTANTIATE_TEST_SUITE_P(
    Conflicts, ConflictDecisionTest,
    ::testing::Values(
        DecisionRow{"file_ask", C::ask, C::merge, false, false, A::ask},
        DecisionRow{"file_replace", C::replace, C::ask, false, false, A::replace},
        DecisionRow{"file_skip", C::skip, C::ask, false, false, A::skip},
        DecisionRow{"file_keep_both", C::keep_both, C::ask, false, false, A::keep_both},
        DecisionRow{"folder_merge", C::replace, C::merge, true, true, A::merge},
        DecisionRow{"folder_skip", C::replace, C::skip, true, true, A::skip},
        DecisionRow{"folder_keep_both", C::skip, C::keep_both, true, true, A::keep_both},
        DecisionRow{"folder_never_replaced", C::replace, C::replace, true, true, A::ask},
        DecisionRow{"folder_onto_file_file_choice", C::skip, C::merge, true, false, A::skip},
        DecisionRow{"file_onto_folder_replace_asks_system", C::replace, C::merge, false, true,
                    A::replace},
        DecisionRow{"merge_as_file_choice_keeps_both", C::merge, C::ask, true, false,
                    A::keep_both}),
    RowName());

// src/a.txt, src/sub/b.txt against dest/a.txt, dest/sub/c.txt.
struct ConflictTrees {
  TempDir dir;
  // Sets up one conflict of each kind: a.txt on both sides, and sub on both sides with different
  // files inside, so a merge of sub meets no further conflict. The texts start with new or old, so
  // reading a file shows which side it came from.
  ConflictTrees() {
    make_file(dir / "src/a.txt", "new a");
    make_file(dir / "src/sub/b.txt", "new b");
    make_file(dir / "dest/a.txt", "old a");
    make_file(dir / "dest/sub/c.txt", "old c");
  }
};

// The snapshot covers src and dest together, so a change on either side fails. Skipped items still
// count as done, and the progress therefore ends at its total.
TEST(CopyJobTest, SkipLeavesBothAsTheyAre) {
  ConflictTrees trees;
  const TreeSnapshot before = snapshot_tree(trees.dir.path());
  const TransferReport report = copy_all({trees.dir / "src/a.txt", trees.dir / "src/sub"},
                                         trees.dir / "dest", C::skip, C::skip);
  // A skipped folder is listed once, under its own path, without the b.txt inside it.
  EXPECT_EQ(report.skipped,
            (std::vector<std::string>{trees.dir / "src/a.txt", trees.dir / "src/sub"}));
  EXPECT_EQ(snapshot_tree(trees.dir.path()), before);
  EXPECT_EQ(report.progress.items_done, report.progress.items_total);
}

TEST(CopyJobTest, KeepBothGivesTheNewOneAFreeName) {
  ConflictTrees trees;
  const TreeSnapshot dest = snapshot_tree(trees.dir / "dest");
  const TransferReport report = copy_all({trees.dir / "src/a.txt", trees.dir / "src/sub"},
                                         trees.dir / "dest", C::keep_both, C::keep_both);
  ASSERT_EQ(report.done.size(), 2u);
  EXPECT_EQ(report.done[0].target, trees.dir / "dest/a (2).txt");
  EXPECT_EQ(report.done[1].target, trees.dir / "dest/sub (2)");
  TreeSnapshot after = snapshot_tree(trees.dir / "dest");
  EXPECT_EQ(read_file(trees.dir / "dest/a (2).txt"), "new a");
  EXPECT_EQ(read_file(trees.dir / "dest/sub (2)/b.txt"), "new b");
  // Goes through the old entries only, so the new ones may be there as well. at() throws when an
  // old path is gone, which also fails the test.
  for (const auto& [path, what] : dest) EXPECT_EQ(after.at(path), what);
}

// The file is replaced while the folder gains b.txt and keeps its own c.txt. That leaves four
// entries in dest: a.txt, sub, sub/b.txt and sub/c.txt; a fifth would be a leftover.
TEST(CopyJobTest, ReplaceAndMergeOnlyWhenChosen) {
  ConflictTrees trees;
  const TransferReport report = copy_all({trees.dir / "src/a.txt", trees.dir / "src/sub"},
                                         trees.dir / "dest", C::replace, C::merge);
  EXPECT_TRUE(report.failures.empty());
  EXPECT_EQ(read_file(trees.dir / "dest/a.txt"), "new a");
  EXPECT_EQ(read_file(trees.dir / "dest/sub/b.txt"), "new b");
  EXPECT_EQ(read_file(trees.dir / "dest/sub/c.txt"), "old c");
  // No temporary name is left behind.
  EXPECT_EQ(snapshot_tree(trees.dir / "dest").size(), 4u);
}

TEST(CopyJobTest, AsksPerConflictAndAppliesAnAnswerToAll) {
  TempDir dir;
  for (const char* name : {"1", "2", "3"}) {
    make_file(dir / ("src/" + std::string(name)), std::string("new ") + name);
    make_file(dir / ("dest/" + std::string(name)), std::string("old ") + name);
  }
  std::vector<Conflict> asked;
  TransferHooks hooks;
  hooks.ask = [&](const Conflict& conflict) {
    // Must come before the size is read below: the first conflict then sees size 1 and gets skip,
    // the second sees 2 and gets replace for the rest.
    asked.push_back(conflict);
    // First: skip this one only; second: replace this and all later ones.
    return asked.size() == 1 ? ConflictAnswer{C::skip, false} : ConflictAnswer{C::replace, true};
  };
  const TransferReport report =
      copy_all({dir / "src/1", dir / "src/2", dir / "src/3"}, dir / "dest", C::ask, C::ask, hooks);
  // Three conflicts but two questions: the answer for 2 also covers 3, while the answer for 1
  // covered only itself and left its old file in place.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].source, dir / "src/1");
  EXPECT_EQ(asked[0].target, dir / "dest/1");
  EXPECT_FALSE(asked[0].source_is_folder);
  EXPECT_EQ(read_file(dir / "dest/1"), "old 1");
  EXPECT_EQ(read_file(dir / "dest/2"), "new 2");
  EXPECT_EQ(read_file(dir / "dest/3"), "new 3");
  EXPECT_EQ(report.skipped, std::vector<std::string>{dir / "src/1"});
}

// copy_all defaults both choices to ask and here gets no hooks. The job must then fall back to the
// outcome that loses nothing, and must neither wait for an answer nor overwrite.
TEST(CopyJobTest, WithoutAWayToAskAConflictIsSkipped) {
  ConflictTrees trees;
  const TreeSnapshot before = snapshot_tree(trees.dir.path());
  const TransferReport report = copy_all({trees.dir / "src/a.txt"}, trees.dir / "dest");
  EXPECT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(snapshot_tree(trees.dir.path()), before);
}

// first.txt comes before the folder in the source list and could be copied without trouble, so an
// unchanged snapshot shows that the sources are checked before the first write.
TEST(CopyJobTest, AFolderIntoItselfOrBelowIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  make_file(dir / "first.txt", "1");
  make_basic_tree(dir / "tree");
  make_link("tree/docs", dir / "link_below");
  const TreeSnapshot before = snapshot_tree(dir.path());
  // The tree itself, a folder deep inside it, and a link whose own path lies outside the tree but
  // leads to tree/docs. Comparing path text alone would miss the last one.
  for (const std::string& destination :
       {dir / "tree", dir / "tree/docs/deep", dir / "link_below"}) {
    // The six runs share one tree, which works because a refused job leaves it as it was.
    for (const TransferKind kind : {TransferKind::copy, TransferKind::move}) {
      const TransferReport report = run_transfer(
          {kind, {dir / "first.txt", dir / "tree"}, destination, C::skip, C::skip}, {});
      // Has to be fatal, as the next check dereferences stopped.
      ASSERT_TRUE(report.stopped) << destination;
      EXPECT_EQ(error_text(*report.stopped),
                "Cannot copy or move " + (dir / "tree") + " into itself");
      EXPECT_EQ(snapshot_tree(dir.path()), before) << destination;
    }
  }
}

TEST(CopyJobTest, ACancelMidFileRemovesThePartialFileAndKeepsFinishedItems) {
  TempDir dir;
  make_file(dir / "src/small.txt", "small");
  // 24 MiB leaves plenty still to copy after the first progress report for this file, so the
  // cancel lands in the middle of it.
  make_file(dir / "src/big.bin", patterned(24 << 20));
  make_dir(dir / "dest");
  const TreeSnapshot source = snapshot_tree(dir / "src");
  std::atomic<bool> cancel{false};
  TransferHooks hooks;
  // The hooks hold only a pointer to the flag, so it must outlive the run.
  hooks.cancel = &cancel;
  // A zero interval keeps reports from being held back; with a longer one the file might be
  // finished before the callback could set the flag.
  hooks.progress_interval = std::chrono::milliseconds(0);
  hooks.progress = [&](const TransferProgress& progress) {
    // small.txt accounts for 5 bytes, so more than 5 means that part of big.bin has been copied.
    if (progress.current == dir / "src/big.bin" && progress.bytes_done > 5) cancel = true;
  };
  const TransferReport report =
      copy_all({dir / "src/small.txt", dir / "src/big.bin"}, dir / "dest", C::ask, C::ask, hooks);
  // A cancel has its own flag and is not listed as a failure.
  EXPECT_TRUE(report.cancelled);
  EXPECT_TRUE(report.failures.empty());
  EXPECT_LT(report.progress.bytes_done, report.progress.bytes_total);
  // Exact equality shows both halves: small.txt is kept whole, and nothing of big.bin remains
  // under its own or a temporary name.
  EXPECT_EQ(snapshot_tree(dir / "dest"),
            (TreeSnapshot{{"small.txt", snapshot_tree(dir / "src").at("small.txt")}}));
  EXPECT_EQ(snapshot_tree(dir / "src"), source);
}

TEST(CopyJobTest, ASourceRemovedMidJobFailsAloneAndTheRestGoOn) {
  TempDir dir;
  for (const char* name : {"a", "b", "c"}) make_file(dir / ("src/" + std::string(name)), name);
  make_dir(dir / "dest");
  TransferHooks hooks;
  hooks.progress_interval = std::chrono::milliseconds(0);
  hooks.progress = [&](const TransferProgress& progress) {
    // Fires once a is finished and b is next, when b has already been accepted as a source. The
    // zero interval matters, because this very report must not be dropped. Later calls with the
    // same count just fail to unlink, which is harmless.
    if (progress.items_done == 1) unlink((dir / "src/b").c_str());
  };
  const TransferReport report =
      copy_all({dir / "src/a", dir / "src/b", dir / "src/c"}, dir / "dest", C::ask, C::ask, hooks);
  // The missing file is a failure of its own item and does not set off a stop, so c is still
  // copied.
  EXPECT_EQ(failure_texts(report),
            std::vector<std::string>{"Cannot copy " + (dir / "src/b") +
                                     ": No such file or directory (os error 2)"});
  EXPECT_EQ(read_file(dir / "dest/a"), "a");
  EXPECT_EQ(read_file(dir / "dest/c"), "c");
  EXPECT_FALSE(exists(dir / "dest/b"));
}

// The job runs in an unprivileged child, since root could read the locked file anyway. The setup
// makes this one file the only obstacle, so exactly one failure is expected and both neighbours
// must arrive.
TEST(CopyJobTest, PermissionDeniedInAFolderFailsThatEntryAlone) {
  TempDir dir;
  make_file(dir / "src/folder/ok1", "1");
  make_file(dir / "src/folder/locked", "secret");
  make_file(dir / "src/folder/ok2", "2");
  chmod((dir / "src/folder/locked").c_str(), 0600);
  make_dir(dir / "dest");
  // Lets other users enter the temporary folder; without it the child could fail on the path and
  // not on the locked file.
  chmod(dir.path().c_str(), 0755);
  // The child has to create entries in dest, so the folder is handed to another owner.
  chown((dir / "dest").c_str(), 65534, 65534);
  const TreeSnapshot source = snapshot_tree(dir / "src");
  // The report exists only in the child, so its failure texts come back joined into one string,
  // with "|" after each. The comparison then also proves that there was just one.
  const std::string answer = run_unprivileged([&] {
    const TransferReport report = copy_all({dir / "src/folder"}, dir / "dest");
    std::string texts;
    for (const std::string& text : failure_texts(report)) texts += text + "|";
    return texts;
  });
  EXPECT_EQ(answer,
            "Cannot copy " + (dir / "src/folder/locked") + ": Permission denied (os error 13)|");
  EXPECT_EQ(read_file(dir / "dest/folder/ok1"), "1");
  EXPECT_EQ(read_file(dir / "dest/folder/ok2"), "2");
  EXPECT_FALSE(exists(dir / "dest/folder/locked"));
  EXPECT_EQ(snapshot_tree(dir / "src"), source);
}

// The 3 MiB file cannot fit on the 1 MiB volume. Unlike a missing or unreadable source, a full
// disk ends the whole job: last.txt is not copied, although it would fit once the partial file is
// removed.
TEST(CopyJobTest, AFullDiskStopsTheJobWithoutAPartialFile) {
  SmallVolume volume("size=1m");
  // Where the volume cannot be mounted the test is skipped with the reason, as the fault cannot be
  // produced.
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  TempDir dir;
  make_file(dir / "src/first.txt", "first");
  make_file(dir / "src/huge.bin", patterned(3 << 20));
  make_file(dir / "src/last.txt", "last");
  const TreeSnapshot source = snapshot_tree(dir / "src");
  const TransferReport report =
      copy_all({dir / "src/first.txt", dir / "src/huge.bin", dir / "src/last.txt"}, volume.path());
  ASSERT_TRUE(report.stopped);
  // The message names the path being written on the volume, while the missing and unreadable cases
  // name the source.
  EXPECT_EQ(error_text(*report.stopped),
            "Cannot copy " + volume.path() + "/huge.bin: No space left on device (os error 28)");
  EXPECT_EQ(snapshot_tree(volume.path()),
            (TreeSnapshot{{"first.txt", snapshot_tree(dir / "src").at("first.txt")}}));
  EXPECT_EQ(snapshot_tree(dir / "src"), source);
}

TEST(MoveJobTest, WithinAFileSystemIsARename) {
  TempDir dir;
  make_basic_tree(dir / "src/tree");
  make_dir(dir / "dest");
  struct stat before;
  ASSERT_EQ(lstat((dir / "src/tree/readme.md").c_str(), &before), 0);
  // Taken before the move, because afterwards the source no longer exists.
  const TreeSnapshot tree = snapshot_tree(dir / "src/tree");
  const TransferReport report = move_all({dir / "src/tree"}, dir / "dest");
  ASSERT_EQ(report.done.size(), 1u);
  EXPECT_FALSE(exists(dir / "src/tree"));
  EXPECT_EQ(snapshot_tree(dir / "dest/tree"), tree);
  struct stat after;
  ASSERT_EQ(lstat((dir / "dest/tree/readme.md").c_str(), &after), 0);
  // The same inode number shows that the file was renamed and not copied and deleted, which equal
  // contents alone could not tell.
  EXPECT_EQ(after.st_ino, before.st_ino);
  // The progress must still reach its total, even though a rename does not visit the entries one
  // by one.
  EXPECT_EQ(report.progress.items_done, report.progress.items_total);
}

TEST(MoveJobTest, AConflictNeverReplacesUnlessChosen) {
  ConflictTrees trees;
  // The two choices act separately in one job: a.txt stays on both sides under skip, while sub is
  // merged.
  const TransferReport skipped = move_all({trees.dir / "src/a.txt", trees.dir / "src/sub"},
                                          trees.dir / "dest", C::skip, C::merge);
  EXPECT_EQ(skipped.skipped, std::vector<std::string>{trees.dir / "src/a.txt"});
  EXPECT_EQ(read_file(trees.dir / "src/a.txt"), "new a");
  EXPECT_EQ(read_file(trees.dir / "dest/a.txt"), "old a");
  EXPECT_EQ(read_file(trees.dir / "dest/sub/b.txt"), "new b");
  EXPECT_EQ(read_file(trees.dir / "dest/sub/c.txt"), "old c");
  EXPECT_FALSE(exists(trees.dir / "src/sub"));  // merged, then empty, then removed
  // Goes on from the state the first move left, so it depends on src/a.txt having survived the
  // skip. With replace chosen the old text gives way and the source is gone.
  const TransferReport replaced =
      move_all({trees.dir / "src/a.txt"}, trees.dir / "dest", C::replace);
  EXPECT_EQ(read_file(trees.dir / "dest/a.txt"), "new a");
  EXPECT_FALSE(exists(trees.dir / "src/a.txt"));
}

// Differs from a copy into the same folder, which makes "a (2)": here the item is already where it
// should be, so it gets no new name and the job is not stopped.
TEST(MoveJobTest, IntoTheSameFolderChangesNothing) {
  TempDir dir;
  make_file(dir / "a", "a");
  const TreeSnapshot before = snapshot_tree(dir.path());
  const TransferReport report = move_all({dir / "a"}, dir.path());
  EXPECT_FALSE(report.stopped);
  EXPECT_EQ(snapshot_tree(dir.path()), before);
}

// A rename cannot cross file systems, so the move has to copy and then delete. The snapshot is
// taken first because the source must be gone at the end, and the link has to arrive as a link.
TEST(MoveJobTest, AcrossFileSystemsCopiesThenRemovesTheSource) {
  SmallVolume volume("size=8m");
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  TempDir dir;
  make_basic_tree(dir / "src/tree");
  make_link("readme.md", dir / "src/tree/link");
  chmod((dir / "src/tree/readme.md").c_str(), 0604);
  const TreeSnapshot tree = snapshot_tree(dir / "src/tree");
  const TransferReport report = move_all({dir / "src/tree"}, volume.path());
  EXPECT_TRUE(report.failures.empty()) << ::testing::PrintToString(failure_texts(report));
  ASSERT_EQ(report.done.size(), 1u);
  EXPECT_EQ(snapshot_tree(volume.path() + "/tree"), tree);
  EXPECT_FALSE(exists(dir / "src/tree"));
}

TEST(MoveJobTest, AcrossFileSystemsAFullDiskKeepsEverySourceNotYetCopied) {
  SmallVolume volume("size=1m");
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  TempDir dir;
  make_file(dir / "src/folder/a.txt", "a");
  make_file(dir / "src/folder/b.bin", patterned(3 << 20));
  // Kept from before the move, to show afterwards that the file too large for the volume was not
  // altered or removed.
  const std::string b_digest = snapshot_tree(dir / "src").at("folder/b.bin");
  const TransferReport report = move_all({dir / "src/folder"}, volume.path());
  ASSERT_TRUE(report.stopped);
  EXPECT_NE(error_text(*report.stopped).find("No space left on device"), std::string::npos);
  // done lists whole sources, so the folder is missing from it even if a.txt inside has already
  // been moved.
  EXPECT_TRUE(report.done.empty());
  // The big file's source stays whole and no partial copy of it is left.
  EXPECT_EQ(snapshot_tree(dir / "src").at("folder/b.bin"), b_digest);
  // The order in which the folder's two files are tried is left open. If a.txt goes first it is on
  // the volume, if b.bin goes first it is still in src, and the last check accepts either but not
  // both or neither.
  EXPECT_FALSE(exists(volume.path() + "/folder/b.bin"));
  // Whatever was moved is whole at the destination; nothing is in both places or in neither.
  EXPECT_NE(exists(dir / "src/folder/a.txt"), exists(volume.path() + "/folder/a.txt"));
}

}  // namespace
}  // namespace tarnwick::testing
