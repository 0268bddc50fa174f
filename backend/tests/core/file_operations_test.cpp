// New folders, renames and deleting for good, on fixture trees.
#include "core/file_operations.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/fixture_tree.hpp"
#include "tests/support/tree_snapshot.hpp"

namespace tarnwick::testing {
namespace {

std::string text_of(const FileOpError& error) {
  return error_text(error);
}

TEST(CreateFolderTest, MakesTheNamedFolder) {
  TempDir dir;
  auto created = create_folder(dir.path(), std::string("photos"));
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created.value(), dir / "photos");
  // lstat reads the entry itself, so a link leading to a folder would not pass for one.
  struct stat status;
  ASSERT_EQ(lstat((dir / "photos").c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST(CreateFolderTest, RefusesATakenNameWhateverTakesIt) {
  TempDir dir;
  make_file(dir / "taken", "keep me");
  // The link resolves to the file, but its own name is already taken. Both rounds must fail with
  // the same error and leave the folder as it was.
  make_link("taken", dir / "link");
  const TreeSnapshot before = snapshot_tree(dir.path());
  for (const char* name : {"taken", "link"}) {
    auto created = create_folder(dir.path(), std::string(name));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(text_of(created.error()),
              "Cannot create folder " + (dir / name) + ": File exists (os error 17)");
  }
  EXPECT_EQ(snapshot_tree(dir.path()), before);
}

TEST(CreateFolderTest, WithoutANameTakesTheFirstFreeOne) {
  TempDir dir;
  // A folder holds the plain name and a file the second, since an entry of either kind takes a
  // name. Numbering starts at 2, so with both of these gone the first free name is "New folder 3".
  make_dir(dir / "New folder");
  make_file(dir / "New folder 2");
  auto created = create_folder(dir.path(), std::nullopt);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created.value(), dir / "New folder 3");
  // A snapshot value begins with the entry's kind, and only those three characters are compared.
  EXPECT_EQ(snapshot_tree(dir.path()).at("New folder 3").substr(0, 3), "dir");
}

TEST(CreateFolderTest, RefusesABadNameBeforeTheSystem) {
  TempDir dir;
  // The NUL row passes its length, 3, because a plain literal would end after "a" and become a
  // valid name. The last row has 256 bytes, one more than the 255 that Linux file systems commonly
  // allow in a name.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"", "A name cannot be empty"},
           {"..", "A name cannot be \".\" or \"..\""},
           {"a/b", "A name cannot contain \"/\""},
           {std::string("a\0b", 3), "A name cannot contain a NUL byte"},
           {std::string(256, 'n'), "The name is longer than the file system allows"}}) {
    auto created = create_folder(dir.path(), name);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(text_of(created.error()), text);
  }
  EXPECT_TRUE(snapshot_tree(dir.path()).empty());
}

TEST(RenameTest, RenamesInTheSameFolder) {
  TempDir dir;
  make_file(dir / "old.txt", "content");
  auto renamed = rename_entry(dir / "old.txt", "new.txt");
  ASSERT_TRUE(renamed.ok());
  EXPECT_EQ(renamed.value(), dir / "new.txt");
  EXPECT_FALSE(exists(dir / "old.txt"));
  EXPECT_EQ(read_file(dir / "new.txt"), "content");
}

TEST(RenameTest, NeverReplacesATakenName) {
  TempDir dir;
  make_file(dir / "a", "A");
  make_file(dir / "b", "B");
  make_dir(dir / "empty");
  const TreeSnapshot before = snapshot_tree(dir.path());
  // On its own, rename(2) would silently replace the file "b" and answer "Is a directory" for
  // "empty". Expecting error 17 for both shows that a taken name is refused as such, whatever
  // holds it. The message names the entry being renamed, not the one in the way.
  for (const char* target : {"b", "empty"}) {
    auto renamed = rename_entry(dir / "a", target);
    ASSERT_FALSE(renamed.ok());
    EXPECT_EQ(text_of(renamed.error()),
              "Cannot rename " + (dir / "a") + ": File exists (os error 17)");
  }
  EXPECT_EQ(snapshot_tree(dir.path()), before);
}

TEST(RenameTest, RenamesALinkNotWhatItPointsTo) {
  TempDir dir;
  make_dir(dir / "target");
  make_link("target", dir / "link");
  ASSERT_TRUE(rename_entry(dir / "link", "renamed").ok());
  EXPECT_TRUE(exists(dir / "target"));
  // The link's text is unchanged, and as the link stays in its folder the relative text still
  // leads to the target.
  EXPECT_EQ(snapshot_tree(dir.path()).at("renamed"), "link target");
}

TEST(RenameTest, RefusesBadNamesAndPaths) {
  TempDir dir;
  make_file(dir / "a");
  EXPECT_EQ(text_of(rename_entry(dir / "a", "x/y").error()), "A name cannot contain \"/\"");
  EXPECT_EQ(text_of(rename_entry(dir / "a", ".").error()), "A name cannot be \".\" or \"..\"");
  // The new name is valid here, so the failure is that of the missing source, and the text carries
  // the old path.
  EXPECT_EQ(text_of(rename_entry(dir / "missing", "b").error()),
            "Cannot rename " + (dir / "missing") + ": No such file or directory (os error 2)");
  // The root has no folder above it and no name to change, so it fails as an invalid argument.
  EXPECT_EQ(text_of(rename_entry("/", "b").error()),
            "Cannot rename /: Invalid argument (os error 22)");
  EXPECT_TRUE(exists(dir / "a"));
}

TEST(PlaceTest, SplitsFolderAndName) {
  TempDir dir;
  make_dir(dir / "sub");
  // Trailing slashes do not count as an empty last part: "sub//" still splits into the folder and
  // "sub".
  auto place = place_of(dir / "sub//");
  ASSERT_TRUE(place.ok());
  EXPECT_EQ(place.value().folder_path, dir.path());
  EXPECT_EQ(place.value().name, "sub");
  // A relative path and one ending in ".." are both refused, as neither gives an absolute folder
  // with a real entry name in it.
  EXPECT_FALSE(place_of("relative/x").ok());
  EXPECT_FALSE(place_of(dir / "sub/..").ok());
  auto top = place_of("/tmp");
  ASSERT_TRUE(top.ok());
  // For an entry directly under the root the folder is "/", not the empty string left by cutting
  // at the slash.
  EXPECT_EQ(top.value().folder_path, "/");
}

TEST(DeleteTest, RemovesATreeDepthFirstWithoutFollowingLinks) {
  TempDir dir;
  make_dir(dir / "outside");
  make_file(dir / "outside/kept.txt", "kept");
  make_basic_tree(dir / "doomed");
  // Resolved from "doomed", this link leads to the sibling folder "outside". A delete that
  // descended through it would remove kept.txt, which the snapshot taken below would reveal.
  make_link("../outside", dir / "doomed/to_outside");
  make_link("../outside/kept.txt", dir / "doomed/docs/to_file");
  const TreeSnapshot outside = snapshot_tree(dir / "outside");
  std::vector<EntryFailure> failures;
  EXPECT_TRUE(delete_entry(dir / "doomed", failures));
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(exists(dir / "doomed"));
  EXPECT_EQ(snapshot_tree(dir / "outside"), outside);
}

TEST(DeleteTest, ALinkToAFolderIsRemovedAsALink) {
  TempDir dir;
  make_basic_tree(dir / "target");
  make_link("target", dir / "link");
  const TreeSnapshot target = snapshot_tree(dir / "target");
  std::vector<EntryFailure> failures;
  // The link leads to a full folder, so deciding by the target's kind would empty that folder.
  // Only the link may go.
  EXPECT_TRUE(delete_entry(dir / "link", failures));
  EXPECT_FALSE(exists(dir / "link"));
  EXPECT_EQ(snapshot_tree(dir / "target"), target);
}

TEST(DeleteTest, AnEntryThatCannotBeRemovedIsReportedAndTheRestGoOn) {
  // Unprivileged, a folder without write permission keeps its entries; its siblings go.
  TempDir dir;
  // The siblings lie on either side of "locked" in name order, so a pass in that order that
  // stopped at the failure would leave "z" behind.
  make_dir(dir / "tree/a");
  make_file(dir / "tree/a/one.txt", "1");
  make_dir(dir / "tree/locked");
  make_file(dir / "tree/locked/stays.txt", "stays");
  make_dir(dir / "tree/z");
  make_file(dir / "tree/z/two.txt", "2");
  // Read and search without write: the entries can be listed, but none can be unlinked, because
  // that needs write permission on the folder holding them.
  chmod((dir / "tree/locked").c_str(), 0555);
  chmod(dir.path().c_str(), 0777);
  // The tree and the two siblings change owner so that the unprivileged run may remove their
  // entries. "locked" and its file are left out and keep their owner.
  chown((dir / "tree").c_str(), 65534, 65534);
  for (const char* inner : {"tree/a", "tree/a/one.txt", "tree/z", "tree/z/two.txt"}) {
    chown((dir / inner).c_str(), 65534, 65534);
  }
  // The outcome comes back as one string, "all" or "some" followed by "|" and the text of each
  // failure, and is compared outside the unprivileged run.
  const std::string answer = run_unprivileged([&] {
    std::vector<EntryFailure> failures;
    const bool all = delete_entry(dir / "tree", failures);
    std::string texts = all ? "all" : "some";
    for (const EntryFailure& failure : failures) texts += "|" + error_text(failure.error);
    return texts;
  });
  // Write permission returns before the checks, so the folder can be emptied again even when the
  // tests do not run as root.
  chmod((dir / "tree/locked").c_str(), 0755);
  // Only the entry itself is reported; the folders holding it stay without a failure each.
  EXPECT_EQ(answer, "some|Cannot delete " + (dir / "tree/locked/stays.txt") +
                        ": Permission denied (os error 13)");
  EXPECT_FALSE(exists(dir / "tree/a"));
  EXPECT_FALSE(exists(dir / "tree/z"));
  EXPECT_EQ(read_file(dir / "tree/locked/stays.txt"), "stays");
}

TEST(DeleteTest, AMissingEntryIsReported) {
  TempDir dir;
  std::vector<EntryFailure> failures;
  // An entry that is already gone counts as a failure, not as a delete with nothing to do.
  EXPECT_FALSE(delete_entry(dir / "missing", failures));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(error_text(failures[0].error),
            "Cannot delete " + (dir / "missing") + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tarnwick::testing
