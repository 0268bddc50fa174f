// The bookmarks file: its lines, the folders it lists, the changes, and saving it safely.
#include "core/bookmarks.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/fixture_tree.hpp"
#include "tests/support/small_volume.hpp"
#include "tests/support/tree_snapshot.hpp"

namespace tarnwick::testing {
namespace {

// Runs the text through the parser and then the folder listing, and joins each path and name into
// one string, so that a table row can state both at once and a failure prints them readably.
std::vector<std::string> listed(std::string_view text) {
  std::vector<std::string> shown;
  for (const FolderBookmark& folder : folder_bookmarks(parse_bookmarks(text))) {
    shown.push_back(folder.path + " = " + folder.name);
  }
  return shown;
}

TEST(BookmarksTest, ListsTheFoldersOfAFile) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"no file content", "", {}},
      {"plain", "file:///home/u/Music\n", {"/home/u/Music = Music"}},
      {"a label with spaces", "file:///srv/x My  Big Folder\n", {"/srv/x = My  Big Folder"}},
      {"escapes decoded", "file:///home/u/My%20Docs%C3%A9\n", {"/home/u/My Docsé = My Docsé"}},
      {"localhost", "file://localhost/tmp Temp\n", {"/tmp = Temp"}},
      {"root", "file:///\n", {"/ = /"}},
      {"blank lines and CR LF", "\n  \nfile:///a A\r\n\r\nfile:///b\n", {"/a = A", "/b = b"}},
      {"no last line break", "file:///a", {"/a = a"}},
      {"other schemes left out", "sftp://host/srv Server\nsmb://x/y\nfile:///a\n", {"/a = a"}},
      {"bad escapes left out",
       "file:///a%zz Bad\nfile:///b%2\nfile:///c%00\nfile:///d\n",
       {"/d = d"}},
      {"another host left out", "file://otherhost/srv\n", {}},
      {"duplicates listed once, first label",
       "file:///a One\nfile:///a Two\nfile:///%61\n",
       {"/a = One"}},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.text), c.shown) << c.what;
}

TEST(BookmarksTest, ARewriteKeepsEveryLineItDoesNotChange) {
  const std::string text =
      "sftp://host/srv Server\nfile:///a%zz Bad\nfile:///home/u/My%20Docs Docs\nfile:///x\n";
  auto lines = parse_bookmarks(text);
  // Lines that the listing leaves out, such as the sftp address and the bad escape, must still be
  // held by the parser, or saving would delete them from the user's file.
  EXPECT_EQ(bookmarks_text(lines), text);
  // The bookmark is found by its decoded path, "/home/u/My Docs", while the address in the line
  // keeps its %20. Only the text after the address is replaced.
  EXPECT_TRUE(rename_bookmark(lines, "/home/u/My Docs", "Papers and more"));
  EXPECT_EQ(bookmarks_text(lines),
            "sftp://host/srv Server\nfile:///a%zz Bad\nfile:///home/u/My%20Docs Papers and "
            "more\nfile:///x\n");
}

TEST(BookmarksTest, ChangesAddRenameAndRemove) {
  struct Case {
    const char* what;
    std::string before;
    // Edits the lines in place and tells whether it changed anything.
    std::function<bool(std::vector<BookmarkLine>&)> change;
    bool changed;
    std::string after;
  };
  const Case cases[] = {
      {"add appends, encoded", "file:///a\n",
       [](auto& lines) { return add_bookmark(lines, "/b c/é%"); }, true,
       "file:///a\nfile:///b%20c/%C3%A9%25\n"},
      {"add of one there does nothing", "file:///b%20c Label\n",
       [](auto& lines) { return add_bookmark(lines, "/b c"); }, false, "file:///b%20c Label\n"},
      {"add to an empty file", "", [](auto& lines) { return add_bookmark(lines, "/"); }, true,
       "file:///\n"},
      {"rename sets the label", "file:///a\n",
       [](auto& lines) { return rename_bookmark(lines, "/a", "First one"); }, true,
       "file:///a First one\n"},
      {"rename to nothing drops the label", "file:///a Old\n",
       [](auto& lines) { return rename_bookmark(lines, "/a", ""); }, true, "file:///a\n"},
      {"rename of no bookmark", "file:///a\n",
       [](auto& lines) { return rename_bookmark(lines, "/b", "B"); }, false, "file:///a\n"},
      {"remove takes every copy", "file:///a\nsftp://h/a\nfile:///a Again\nfile:///b\n",
       [](auto& lines) { return remove_bookmark(lines, "/a"); }, true, "sftp://h/a\nfile:///b\n"},
      {"remove of no bookmark", "file:///a\n",
       [](auto& lines) { return remove_bookmark(lines, "/b"); }, false, "file:///a\n"},
  };
  for (const Case& c : cases) {
    // Parsed afresh for each row, since the change works in place. The text is compared even where
    // nothing should change, so a change that reports false but still edits a line is caught.
    auto lines = parse_bookmarks(c.before);
    EXPECT_EQ(c.change(lines), c.changed) << c.what;
    EXPECT_EQ(bookmarks_text(lines), c.after) << c.what;
  }
}

TEST(BookmarksTest, TheFileLivesBelowTheConfigurationFolder) {
  EXPECT_EQ(bookmarks_file_in("/home/u/.config"), "/home/u/.config/gtk-3.0/bookmarks");
  // A slash at the end of the configuration folder must not be doubled.
  EXPECT_EQ(bookmarks_file_in("/cfg/"), "/cfg/gtk-3.0/bookmarks");
}

// A missing file reads as an empty list and not as an error, which is what lets a first bookmark
// be added where neither the file nor its folder exists yet.
TEST(BookmarksFileTest, AMissingFileHoldsNoBookmarks) {
  TempDir dir;
  auto lines = read_bookmarks(dir / "gtk-3.0/bookmarks");
  ASSERT_TRUE(lines.ok());
  EXPECT_TRUE(lines.value().empty());
}

TEST(BookmarksFileTest, SavingMakesTheFolderAndReplacesOnlyTheFile) {
  TempDir dir;
  const std::string file = dir / "gtk-3.0/bookmarks";
  // The callback edits the lines, reports through the flag whether there is something to save, and
  // returns a refusal or nothing. Here it never refuses, so the flag alone decides between saved
  // and unchanged.
  auto first = change_bookmarks(file, [](auto& lines, bool& changed) {
    changed = add_bookmark(lines, "/srv/one");
    return std::optional<FileRefusal>();
  });
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(), BookmarkChange::saved);
  EXPECT_EQ(read_file(file), "file:///srv/one\n");
  // The path is already in the file, so the add returns false and the result is unchanged instead
  // of saved.
  auto again = change_bookmarks(file, [](auto& lines, bool& changed) {
    changed = add_bookmark(lines, "/srv/one");
    return std::optional<FileRefusal>();
  });
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), BookmarkChange::unchanged);
  // Nothing but the file is left in its folder.
  const TreeSnapshot folder = snapshot_tree(dir / "gtk-3.0");
  // A working file left behind by the save would make this two. It is asserted because begin() of
  // an empty snapshot must not be dereferenced.
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_EQ(folder.begin()->first, "bookmarks");
}

TEST(BookmarksFileTest, ARefusedChangeWritesNothing) {
  TempDir dir;
  const std::string file = dir / "bookmarks";
  make_file(file, "file:///a\n");
  auto refused = change_bookmarks(file, [](auto& lines, bool& changed) {
    changed = remove_bookmark(lines, "/b");
    // Nothing matches /b, so the callback turns the false result into a refusal, which comes back
    // as the error of the whole call.
    return changed ? std::nullopt : std::optional(FileRefusal{Refusal::no_bookmark, "/b"});
  });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(error_text(refused.error()), "/b is not bookmarked");
  EXPECT_EQ(read_file(file), "file:///a\n");
}

TEST(BookmarksFileTest, ALinkedFileStaysLinked) {
  TempDir dir;
  make_file(dir / "dotfiles/bookmarks", "file:///a\n");
  make_dir(dir / "gtk-3.0");
  make_link(dir / "dotfiles/bookmarks", dir / "gtk-3.0/bookmarks");
  // The save has to write to the link's target. Putting a new file in place of the link would cut
  // the bookmarks off from the dotfiles folder that really holds them.
  ASSERT_EQ(save_bookmarks(dir / "gtk-3.0/bookmarks", parse_bookmarks("file:///b\n")),
            std::nullopt);
  struct stat status {};
  // lstat looks at the link itself; stat would follow it and report a regular file.
  ASSERT_EQ(lstat((dir / "gtk-3.0/bookmarks").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(read_file(dir / "dotfiles/bookmarks"), "file:///b\n");
}

TEST(BookmarksFileTest, AFullDiskLeavesTheOldFileAndNoNewOne) {
  SmallVolume volume("size=64k");
  // Without a volume of limited size there is no disk to fill, so the test is skipped with the
  // reason the mount failed.
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  const std::string file = volume.path() + "/gtk-3.0/bookmarks";
  make_file(file, "file:///kept Kept\n");
  // Takes 60 of the 64 KiB, so at most 4 KiB are left for the new bookmarks. It is written before
  // the snapshot, which therefore includes it.
  make_file(volume.path() + "/filler", std::string(60 * 1024, 'x'));
  const TreeSnapshot before = snapshot_tree(volume.path());
  std::vector<BookmarkLine> lines = parse_bookmarks("file:///kept Kept\n");
  // Some 15 KiB of bookmarks, several times the space the filler leaves.
  for (int i = 0; i < 400; ++i)
    add_bookmark(lines, "/a/rather/long/folder/name/" + std::to_string(i));
  auto failure = save_bookmarks(file, lines);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(error_text(*failure),
            "Cannot save the bookmarks file " + file + ": No space left on device (os error 28)");
  // The snapshot spans the whole volume, so a half-written new file anywhere on it would show up
  // as well as a damaged old one.
  EXPECT_EQ(snapshot_tree(volume.path()), before);
}

TEST(BookmarksFileTest, AFolderThatCannotBeWrittenLeavesTheOldFile) {
  // Root may write whatever the mode bits say, so the save has to run as another user, and only
  // root can switch to one.
  if (!running_as_root()) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  TempDir dir;
  make_file(dir / "gtk-3.0/bookmarks", "file:///kept\n");
  // Mode 0755 on both folders lets the other user walk down to the file but create nothing beside
  // it, so the save fails on writing and not on reaching the path.
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "gtk-3.0").c_str(), 0755);
  const TreeSnapshot before = snapshot_tree(dir.path());
  const std::string file = dir / "gtk-3.0/bookmarks";
  const std::string text = run_unprivileged([&] {
    auto failure = save_bookmarks(file, parse_bookmarks("file:///new\n"));
    // An unexpected success comes back as "saved" and so fails the comparison with a readable
    // text.
    return failure ? error_text(*failure) : std::string("saved");
  });
  EXPECT_EQ(text, "Cannot save the bookmarks file " + file + ": Permission denied (os error 13)");
  EXPECT_EQ(snapshot_tree(dir.path()), before);
}

TEST(BookmarksFileTest, FailuresNameTheFileAndTheSystemsText) {
  EXPECT_EQ(error_text(OsError{Operation::read_bookmarks, "/c/bookmarks", EISDIR}),
            "Cannot read the bookmarks file /c/bookmarks: Is a directory (os error 21)");
  EXPECT_EQ(error_text(FileOpError{FileRefusal{Refusal::bad_label, "/a"}}),
            "A bookmark's name cannot contain a line break");
  TempDir dir;
  // A folder in the file's place makes reading fail for a reason other than absence, which must be
  // reported and not taken for an empty list.
  make_dir(dir / "bookmarks");
  auto read = read_bookmarks(dir / "bookmarks");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(error_text(read.error()), "Cannot read the bookmarks file " + dir / "bookmarks" +
                                          ": Is a directory (os error 21)");
}

}  // namespace
}  // namespace tarnwick::testing
