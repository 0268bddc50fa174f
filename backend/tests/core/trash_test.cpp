// Moving entries to the trash of their volume and back, the .trashinfo files other file
// managers read, and the volumes without a usable trash.
#include "core/trash.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "tests/support/fixture_tree.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/small_volume.hpp"
#include "tests/support/tree_snapshot.hpp"

namespace tarnwick::testing {
namespace {

// Points the home trash at a fresh folder for one test.
class TrashTest : public ::testing::Test {
 protected:
  // The folder data is not created here, so trash_entry has to make the trash and its parents
  // itself when a test has not put files there.
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old != nullptr) saved_ = old;
    setenv("XDG_DATA_HOME", (data_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  // Matches the place derived from XDG_DATA_HOME, so the expected paths in the tests can be built
  // from it.
  std::string trash() const { return data_ / "data/Trash"; }

  TempDir data_;
  TempDir dir_;
  std::optional<std::string> saved_;
};

// Runs a shell command and returns what it wrote to standard output. A result starting with
// <failed> means a status other than success. Standard error is not caught unless the command
// redirects it.
std::string run_output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  // Reads until fread returns 0. An output of 5000 bytes arrives as 4096, then 904, then 0.
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  // pclose waits for the command to end and gives its status, so it must come after all output has
  // been read.
  if (pclose(pipe) != 0) return "<failed>" + output;
  return output;
}

// The info file's text must be exactly the three lines, with a date of the last minutes.
void expect_info_for(const std::string& info_path, const std::string& recorded_path) {
  // An ASSERT in this helper leaves only the helper, so the calling test goes on after a failure.
  const std::string text = read_file(info_path);
  std::smatch match;
  // regex_match must cover the whole text, so an extra line or a lost final newline fails. The
  // first group is the encoded path, the second the date.
  ASSERT_TRUE(std::regex_match(
      text, match,
      std::regex(
          "\\[Trash "
          "Info\\]\nPath=([^\n]*)\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n")))
      << text;
  EXPECT_EQ(decode_trash_path(match[1].str()), recorded_path);
  std::tm local{};
  ASSERT_NE(strptime(match[2].str().c_str(), "%Y-%m-%dT%H:%M:%S", &local), nullptr);
  // The date does not say whether daylight saving applies. With -1, mktime works that out itself;
  // the zero from the initializer would shift summer dates by an hour in many zones.
  local.tm_isdst = -1;
  const double age = std::difftime(std::time(nullptr), std::mktime(&local));
  // The date may lie up to 2 seconds ahead of the clock and at most 120 behind it.
  EXPECT_GE(age, -2);
  EXPECT_LE(age, 120);
}

TEST_F(TrashTest, MovesAFileToTheHomeTrashWithItsInfo) {
  make_file(dir_ / "report.pdf", "pdf");
  make_file(dir_ / "other.txt", "other");
  // The expected state is the folder as it was, less the one entry, so a change to any neighbour
  // would fail the comparison.
  TreeSnapshot expected = snapshot_tree(dir_.path());
  expected.erase("report.pdf");
  auto trashed = trash_entry(dir_ / "report.pdf");
  ASSERT_TRUE(trashed.ok()) << error_text(trashed.error());
  EXPECT_EQ(trashed.value().original_path, dir_ / "report.pdf");
  EXPECT_EQ(trashed.value().trashed_path, trash() + "/files/report.pdf");
  EXPECT_EQ(trashed.value().info_path, trash() + "/info/report.pdf.trashinfo");
  EXPECT_FALSE(exists(dir_ / "report.pdf"));
  EXPECT_EQ(read_file(trash() + "/files/report.pdf"), "pdf");
  expect_info_for(trashed.value().info_path, dir_ / "report.pdf");
  EXPECT_EQ(snapshot_tree(dir_.path()), expected);
  struct stat status;
  ASSERT_EQ(stat(trash().c_str(), &status), 0);
  // The trash did not exist before, so this is the mode that trash_entry gave it: access for the
  // owner only.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(TrashTest, ATakenNameInTheTrashGetsANumberAndNothingIsReplaced) {
  make_file(dir_ / "a/same", "first");
  make_file(dir_ / "b/same", "second");
  auto first = trash_entry(dir_ / "a/same");
  auto second = trash_entry(dir_ / "b/same");
  ASSERT_TRUE(first.ok() && second.ok());
  // Numbering starts at 2 and goes at the end of the name. The info file takes the new name as
  // well, same.2.trashinfo, while its Path still gives the old one.
  EXPECT_EQ(second.value().trashed_path, trash() + "/files/same.2");
  EXPECT_EQ(read_file(trash() + "/files/same"), "first");
  EXPECT_EQ(read_file(trash() + "/files/same.2"), "second");
  expect_info_for(trash() + "/info/same.2.trashinfo", dir_ / "b/same");
}

TEST_F(TrashTest, AnEntryInFilesWithoutInfoIsNotReplaced) {
  // The name is free in info but taken in files, so looking at info alone would choose it and
  // endanger this entry.
  make_file(trash() + "/files/orphan", "left by another program");
  make_file(dir_ / "orphan", "mine");
  auto trashed = trash_entry(dir_ / "orphan");
  ASSERT_TRUE(trashed.ok());
  EXPECT_EQ(trashed.value().trashed_path, trash() + "/files/orphan.2");
  EXPECT_EQ(read_file(trash() + "/files/orphan"), "left by another program");
  EXPECT_FALSE(exists(trash() + "/info/orphan.trashinfo"));  // its try was taken back
}

TEST_F(TrashTest, TrashesALinkNotItsTargetAndAFolderWhole) {
  make_basic_tree(dir_ / "folder");
  make_link("folder", dir_ / "link");
  const TreeSnapshot folder = snapshot_tree(dir_ / "folder");
  // The link goes first, while its target still exists, so following it by mistake would move the
  // folder and change the snapshot compared next.
  ASSERT_TRUE(trash_entry(dir_ / "link").ok());
  EXPECT_EQ(snapshot_tree(dir_ / "folder"), folder);
  // The link's text is still the relative word folder: it is moved as it is and not rewritten for
  // its new place.
  EXPECT_EQ(snapshot_tree(trash() + "/files").at("link"), "link folder");
  ASSERT_TRUE(trash_entry(dir_ / "folder").ok());
  EXPECT_EQ(snapshot_tree(trash() + "/files/folder"), folder);
}

TEST_F(TrashTest, RestorePutsItBackAndRemovesTheInfo) {
  make_file(dir_ / "back.txt", "content");
  auto trashed = trash_entry(dir_ / "back.txt");
  ASSERT_TRUE(trashed.ok());
  auto restored = restore_entry(trashed.value().trashed_path);
  ASSERT_TRUE(restored.ok());
  // The restore answers with the path the entry now has, read from the info file.
  EXPECT_EQ(restored.value(), dir_ / "back.txt");
  EXPECT_EQ(read_file(dir_ / "back.txt"), "content");
  EXPECT_FALSE(exists(trashed.value().info_path));
  EXPECT_FALSE(exists(trashed.value().trashed_path));
}

TEST_F(TrashTest, RestoreNeverReplacesWhatTookTheOldPath) {
  make_file(dir_ / "name", "old");
  auto trashed = trash_entry(dir_ / "name");
  ASSERT_TRUE(trashed.ok());
  make_file(dir_ / "name", "new");
  auto restored = restore_entry(trashed.value().trashed_path);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(error_text(restored.error()),
            "Cannot restore " + (dir_ / "name") + ": File exists (os error 17)");
  EXPECT_EQ(read_file(dir_ / "name"), "new");
  EXPECT_EQ(read_file(trashed.value().trashed_path), "old");
  // The info file must outlive a failed restore, or a second try would not know where the entry
  // belongs.
  EXPECT_TRUE(exists(trashed.value().info_path));
}

TEST_F(TrashTest, RestoreRefusesWhatIsNotATrashItem) {
  // The parent folder is called files, as in a trash, so this shows that the name alone does not
  // make something a trash item.
  make_file(dir_ / "files/loose");
  auto restored = restore_entry(dir_ / "files/loose");
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(error_text(restored.error()), (dir_ / "files/loose") + " is not in a trash");
}

TEST_F(TrashTest, AMissingEntryFails) {
  auto trashed = trash_entry(dir_ / "missing");
  ASSERT_FALSE(trashed.ok());
  EXPECT_EQ(error_text(trashed.error()),
            "Cannot move " + (dir_ / "missing") +
                " to the trash: No such file or directory (os error 2)");
}

// One path in both forms. The test encodes path and decodes encoded, so each row must hold in both
// directions.
struct EncodeRow {
  std::string name;
  std::string path;
  std::string encoded;
};

class TrashPathTest : public ::testing::TestWithParam<EncodeRow> {};

TEST_P(TrashPathTest, EncodesAndDecodesBack) {
  EXPECT_EQ(encode_trash_path(GetParam().path), GetParam().encoded);
  EXPECT_EQ(decode_trash_path(GetParam().encoded), GetParam().path);
}

// Letters, digits, slashes and the marks - _ . ~ stay as they are. Other bytes become a percent
// sign and two capital hex digits, one byte at a time, so the two bytes of é give %C3%A9. The
// newline must be escaped because an info file holds one key per line. The prefix Trash names this
// suite Trash/TrashPathTest, apart from the plain tests below.
INSTANTIATE_TEST_SUITE_P(
    Trash, TrashPathTest,
    ::testing::Values(EncodeRow{"plain", "/home/u/a-b_c.d~", "/home/u/a-b_c.d~"},
                      EncodeRow{"space_and_percent", "/a b%c", "/a%20b%25c"},
                      EncodeRow{"utf8", "/caf\xC3\xA9", "/caf%C3%A9"},
                      EncodeRow{"invalid_utf8_and_newline", "/x\xFF\ny", "/x%FF%0Ay"},
                      EncodeRow{"reserved", "/a?#[]=&;", "/a%3F%23%5B%5D%3D%26%3B"}),
    RowName());

// Three ways to break an escape: one digit, digits that are not hex, and none at all. Each gives
// no path, never a partly decoded one, since that would name a different place.
TEST(TrashPathTest, RefusesABrokenEscape) {
  EXPECT_EQ(decode_trash_path("/a%2"), std::nullopt);
  EXPECT_EQ(decode_trash_path("/a%zz"), std::nullopt);
  EXPECT_EQ(decode_trash_path("/a%"), std::nullopt);
}

// The Path of another group must not be taken, even when it comes first. Other keys before the
// right Path are passed over, and the result is already decoded.
TEST(TrashPathTest, ReadsPathOnlyFromTheTrashInfoGroup) {
  EXPECT_EQ(trash_info_path("[Other]\nPath=/no\n[Trash Info]\nDeletionDate=x\nPath=/a%20b\n"),
            "/a b");
  EXPECT_EQ(trash_info_path("[Other]\nPath=/no\n"), std::nullopt);
}

TEST_F(TrashTest, AnotherVolumeUsesItsOwnTrashAtItsTop) {
  SmallVolume volume("size=4m");
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  make_file(volume.path() + "/sub/x y.txt", "on the volume");
  auto trashed = trash_entry(volume.path() + "/sub/x y.txt");
  ASSERT_TRUE(trashed.ok()) << error_text(trashed.error());
  const std::string own = volume.path() + "/.Trash-" + std::to_string(geteuid());
  EXPECT_EQ(trashed.value().trashed_path, own + "/files/x y.txt");
  // The file /sub/x y.txt is recorded as sub/x y.txt, without the mount point, so the entry
  // remains valid when the volume is mounted elsewhere.
  expect_info_for(own + "/info/x y.txt.trashinfo", "sub/x y.txt");  // from the volume's top
  struct stat status;
  // lstat looks at the entry itself, so a link in its place would not pass for the folder behind
  // it.
  ASSERT_EQ(lstat(own.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  auto restored = restore_entry(trashed.value().trashed_path);
  ASSERT_TRUE(restored.ok()) << error_text(restored.error());
  // The restore has to put the volume's top back in front of the relative path from the info file.
  EXPECT_EQ(restored.value(), volume.path() + "/sub/x y.txt");
  EXPECT_EQ(read_file(volume.path() + "/sub/x y.txt"), "on the volume");
}

TEST_F(TrashTest, ASharedStickyTrashFolderIsUsedPerUser) {
  SmallVolume volume("size=4m");
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  make_dir(volume.path() + "/.Trash");
  // The sticky bit keeps users from removing each other's folders in a folder all may write to; it
  // is set by chmod because the umask does not apply there.
  chmod((volume.path() + "/.Trash").c_str(), 01777);
  make_file(volume.path() + "/f", "f");
  auto trashed = trash_entry(volume.path() + "/f");
  ASSERT_TRUE(trashed.ok());
  // Within the shared folder each user has a subfolder named by the user id, for example
  // .Trash/1000, and files and info lie in that.
  const std::string own = volume.path() + "/.Trash/" + std::to_string(geteuid());
  EXPECT_EQ(trashed.value().trashed_path, own + "/files/f");
  expect_info_for(own + "/info/f.trashinfo", "f");
  ASSERT_TRUE(restore_entry(trashed.value().trashed_path).ok());
  EXPECT_EQ(read_file(volume.path() + "/f"), "f");
}

TEST_F(TrashTest, ASharedTrashThatIsALinkOrNotStickyIsNotUsed) {
  SmallVolume volume("size=4m");
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  make_dir(volume.path() + "/elsewhere");
  // The target has the mode that would be accepted, so the link is the only reason left to turn it
  // down.
  chmod((volume.path() + "/elsewhere").c_str(), 01777);
  make_link("elsewhere", volume.path() + "/.Trash");
  make_file(volume.path() + "/f", "f");
  auto trashed = trash_entry(volume.path() + "/f");
  ASSERT_TRUE(trashed.ok());
  // With .Trash ruled out, the entry goes to the user's own folder at the volume's top, so
  // trashing still succeeds.
  EXPECT_EQ(trashed.value().trashed_path,
            volume.path() + "/.Trash-" + std::to_string(geteuid()) + "/files/f");
  EXPECT_TRUE(snapshot_tree(volume.path() + "/elsewhere").empty());
}

TEST_F(TrashTest, AVolumeWithoutAUsableTrashSaysSo) {
  SmallVolume volume("size=4m");
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  make_file(volume.path() + "/kept", "kept");
  ASSERT_TRUE(volume.set_read_only(true));
  auto trashed = trash_entry(volume.path() + "/kept");
  // Made writable again before the checks, so a failed ASSERT cannot leave the volume read-only
  // for its cleanup.
  volume.set_read_only(false);
  ASSERT_FALSE(trashed.ok());
  // The file is not moved to the home trash on another volume, and it is not deleted; it stays
  // where it is.
  EXPECT_EQ(error_text(trashed.error()), volume.path() + "/kept has no trash on its volume");
  EXPECT_EQ(read_file(volume.path() + "/kept"), "kept");
}

TEST_F(TrashTest, OtherProgramsReadTheSameTrash) {
  if (access("/usr/bin/gio", X_OK) != 0) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  // What gio trashed, this program restores; what this program trashed, gio lists where it can.
  make_file(dir_ / "by gio.txt", "gio");
  // The single quotes keep paths with spaces as one argument. An empty result means that gio
  // succeeded and printed nothing.
  ASSERT_EQ(run_output("XDG_DATA_HOME='" + (data_ / "data") + "' /usr/bin/gio trash '" +
                       (dir_ / "by gio.txt") + "'"),
            "");
  auto restored = restore_entry(trash() + "/files/by gio.txt");
  ASSERT_TRUE(restored.ok()) << error_text(restored.error());
  EXPECT_EQ(read_file(dir_ / "by gio.txt"), "gio");
  make_file(dir_ / "by tarnwick.txt", "tarnwick");
  ASSERT_TRUE(trash_entry(dir_ / "by tarnwick.txt").ok());
  // Standard error is joined in, so that the reason for a failure can be shown in the skip message
  // below.
  const std::string listed =
      run_output("XDG_DATA_HOME='" + (data_ / "data") + "' /usr/bin/gio trash --list 2>&1");
  // rfind with position 0 can match only at the start, so this tests for the prefix that
  // run_output puts before a failed command's output.
  if (listed.rfind("<failed>", 0) == 0) {
    GTEST_SKIP() << "gio cannot list the trash here (needs gvfs): " << listed;
  }
  EXPECT_NE(listed.find(dir_ / "by tarnwick.txt"), std::string::npos) << listed;
}

}  // namespace
}  // namespace tarnwick::testing
