// The Trash place: reading .trashinfo files, finding the trash folders, listing their items,
// restoring items and deleting them for good on fixture trash folders.
#include "core/trash_place.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "core/errors.hpp"
#include "core/trash.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/small_volume.hpp"
#include "tests/support/tree_snapshot.hpp"

namespace tarnwick::testing {
namespace {

// Runs with TZ=UTC so that local deletion dates give fixed milliseconds.
class UtcZone {
 public:
  // The zone is a setting of the whole process, so the old value is kept for the destructor. tzset
  // makes the C library take up the new value.
  UtcZone() {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Needed after the variable is put back, or the C library could go on converting times in UTC
    // for later tests.
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// 19860 days of 86400 seconds plus 45045 seconds for 12:30:45 make 1715949045 seconds, here in
// milliseconds.
constexpr std::int64_t kMay2024 = 1715949045000;  // 2024-05-17T12:30:45 UTC

// One info file's text and what must be read from it. An empty path or deleted_ms means that value
// is absent or unreadable; each is judged without regard to the other.
struct InfoCase {
  const char* name;
  std::string text;
  std::optional<std::string> path;
  std::optional<std::int64_t> deleted_ms;
};

class TrashInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(TrashInfoTest, ReadsPathAndDate) {
  // Must stand before the parse: a DeletionDate has no zone and is read as local time, so without
  // this the milliseconds would vary with the machine.
  UtcZone zone;
  const InfoCase& row = GetParam();
  const TrashInfo info = parse_trash_info(row.text);
  EXPECT_EQ(info.path, row.path);
  EXPECT_EQ(info.deleted_ms, row.deleted_ms);
}

// The rows show that the two values fail separately: bad_escape loses the path but keeps the date,
// and date_month_13 does the reverse. date_31_april matters because mktime alone would roll April
// 31 over to May 1 instead of refusing it. first_key_wins and other_group_first fix which Path
// line counts when there are several.
INSTANTIATE_TEST_SUITE_P(
    Table, TrashInfoTest,
    ::testing::Values(
        InfoCase{"absolute",
                 "[Trash Info]\nPath=/home/ann/a.txt\nDeletionDate=2024-05-17T12:30:45\n",
                 "/home/ann/a.txt", kMay2024},
        InfoCase{"relative", "[Trash Info]\nPath=photos/b.jpg\nDeletionDate=2024-05-17T12:30:45\n",
                 "photos/b.jpg", kMay2024},
        InfoCase{"percent_escapes", "[Trash Info]\nPath=/home/ann/My%20Files/%C3%A9t%C3%A9%25\n",
                 "/home/ann/My Files/\xC3\xA9t\xC3\xA9%", std::nullopt},
        InfoCase{"escaped_non_utf8", "[Trash Info]\nPath=/tmp/%FF%FE\n", "/tmp/\xFF\xFE",
                 std::nullopt},
        InfoCase{"raw_non_utf8", "[Trash Info]\nPath=/tmp/\xFFraw\n", "/tmp/\xFFraw", std::nullopt},
        InfoCase{"bad_escape", "[Trash Info]\nPath=/tmp/%G1\nDeletionDate=2024-05-17T12:30:45\n",
                 std::nullopt, kMay2024},
        InfoCase{"escaped_nul", "[Trash Info]\nPath=/tmp/a%00b\n", std::nullopt, std::nullopt},
        InfoCase{"empty_path", "[Trash Info]\nPath=\n", std::nullopt, std::nullopt},
        InfoCase{"missing_keys", "[Trash Info]\n", std::nullopt, std::nullopt},
        InfoCase{"empty_file", "", std::nullopt, std::nullopt},
        InfoCase{"no_group", "Path=/a\nDeletionDate=2024-05-17T12:30:45\n", std::nullopt,
                 std::nullopt},
        InfoCase{"other_group_first", "[Other]\nPath=/wrong\n[Trash Info]\nPath=/right\n", "/right",
                 std::nullopt},
        InfoCase{"first_key_wins", "[Trash Info]\nPath=/first\nPath=/second\n", "/first",
                 std::nullopt},
        InfoCase{"blanks_and_crlf",
                 "[Trash Info]\r\nPath = /a b\r\nDeletionDate= 2024-05-17T12:30:45\r\n", "/a b",
                 kMay2024},
        InfoCase{"date_with_zone", "[Trash Info]\nPath=/a\nDeletionDate=2024-05-17T12:30:45Z\n",
                 "/a", std::nullopt},
        InfoCase{"date_no_time", "[Trash Info]\nPath=/a\nDeletionDate=2024-05-17\n", "/a",
                 std::nullopt},
        InfoCase{"date_month_13", "[Trash Info]\nPath=/a\nDeletionDate=2024-13-01T00:00:00\n", "/a",
                 std::nullopt},
        InfoCase{"date_31_april", "[Trash Info]\nPath=/a\nDeletionDate=2024-04-31T00:00:00\n", "/a",
                 std::nullopt},
        InfoCase{"date_letters", "[Trash Info]\nPath=/a\nDeletionDate=2024-0A-01T00:00:00\n", "/a",
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A trash folder of fixture items: files/ and info/ with the given info texts.
void make_trash(const std::string& trash) {
  make_dir(trash + "/files");
  make_dir(trash + "/info");
  // Sets the mode explicitly, so the folder is open to its owner only, whatever the umask is.
  chmod(trash.c_str(), 0700);
}

class TrashPlaceTest : public ::testing::Test {
 protected:
  // The home trash is made here, so tests can put items and info files straight into it. The
  // volume's trash is left to the tests that want one.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    make_trash(home());
  }
  void TearDown() override {
    if (saved_) {
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  std::string home() const { return root_ / "data/Trash"; }
  // The folder name ends in the effective user id, so for user 1000 it is volume/.Trash-1000.
  std::string volume_trash() const {
    return root_ / ("volume/.Trash-" + std::to_string(geteuid()));
  }

  TempDir root_;
  std::optional<std::string> saved_;
};

TEST_F(TrashPlaceTest, FindsTheHomeTrashAndTheTrashesAtVolumeTops) {
  const std::string uid = std::to_string(geteuid());
  make_trash(volume_trash());
  // A shared .Trash with the sticky bit holds a folder per user.
  make_dir(root_ / "shared/.Trash");
  // chmod is not subject to the umask, so this gives exactly mode 1777, sticky bit included.
  chmod((root_ / "shared/.Trash").c_str(), 01777);
  make_trash(root_ / ("shared/.Trash/" + uid));
  // Without the sticky bit, or as a link, a shared .Trash is not used.
  make_trash(root_ / ("loose/.Trash/" + uid));
  make_dir(root_ / "linked");
  // The link leads to the shared folder that is accepted above, so being a link is the one thing
  // that rules it out.
  make_link(root_ / "shared/.Trash", root_ / "linked/.Trash");
  // The last top, none, does not exist and must be passed over without an error. Of the home trash
  // and five tops, three places remain.
  const auto places = trash_places(home(), {root_ / "volume", root_ / "shared", root_ / "loose",
                                            root_ / "linked", root_ / "none"});
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].path, home());
  // The order is the home trash first, then the tops as they were given. The home trash has an
  // empty top because its info files hold absolute paths; the other places need theirs to complete
  // relative ones.
  EXPECT_EQ(places[0].top, "");
  EXPECT_EQ(places[1].path, volume_trash());
  EXPECT_EQ(places[1].top, root_ / "volume");
  EXPECT_EQ(places[2].path, root_ / ("shared/.Trash/" + uid));
  EXPECT_EQ(places[2].top, root_ / "shared");
}

TEST_F(TrashPlaceTest, ListsItemsWithTheirOriginAndDateAndThoseWithoutInfo) {
  UtcZone zone;
  make_trash(volume_trash());
  make_file(home() + "/files/a.txt", "alpha");
  // The space is written as %20, so the origin expected below also proves that the path was
  // decoded.
  make_file(home() + "/info/a.txt.trashinfo",
            "[Trash Info]\nPath=/home/ann/a%20b.txt\nDeletionDate=2024-05-17T12:30:45\n");
  make_file(home() + "/files/lost", "no info");
  make_file(home() + "/files/broken", "");
  // An info file without the group header must leave the item listed with no origin, just like
  // lost, which has no info file.
  make_file(home() + "/info/broken.trashinfo", "garbage");
  make_dir(volume_trash() + "/files/pics");
  // A path in a volume's trash is relative to the volume's top, so photos/pics must come out as
  // root_/volume/photos/pics.
  make_file(volume_trash() + "/info/pics.trashinfo",
            "[Trash Info]\nPath=photos/pics\nDeletionDate=2024-05-17T12:30:45\n");
  const auto places = trash_places(home(), {root_ / "volume"});
  auto items = list_trash_items(places);
  ASSERT_EQ(items.size(), 4u);
  // Holds pointers into items, so items must stay unchanged for as long as the map is used.
  std::map<std::string, const TrashItem*> by_name;
  for (const TrashItem& item : items) by_name[item.record.name] = &item;
  const TrashItem& a = *by_name.at("a.txt");
  EXPECT_EQ(a.record.full_path, home() + "/files/a.txt");
  EXPECT_EQ(a.record.size, 5u);
  EXPECT_EQ(a.original_path, "/home/ann/a b.txt");
  EXPECT_EQ(a.deleted_ms, kMay2024);
  const TrashItem& pics = *by_name.at("pics");
  EXPECT_EQ(pics.record.kind, EntryKind::dir);
  EXPECT_EQ(pics.original_path, root_ / "volume/photos/pics");
  for (const char* unknown : {"lost", "broken"}) {
    EXPECT_EQ(by_name.at(unknown)->original_path, std::nullopt) << unknown;
    EXPECT_EQ(by_name.at(unknown)->deleted_ms, std::nullopt) << unknown;
  }
  // The count is a separate function from the listing, and the two must agree, items without info
  // included.
  EXPECT_EQ(count_trash_items(places), 4u);
  const std::string json = trash_item_json(a);
  // The closing brace shows that these two keys end the item, after the fields of the entry
  // itself.
  EXPECT_NE(json.find(",\"original_path\":\"/home/ann/a b.txt\",\"deleted\":1715949045000}"),
            std::string::npos)
      << json;
  // An unknown origin is written as null, not left out, so both keys are there for such an item
  // too.
  EXPECT_NE(trash_item_json(*by_name.at("lost")).find("\"original_path\":null,\"deleted\":null}"),
            std::string::npos);
}

TEST_F(TrashPlaceTest, AnItemTrashedByThisProgramIsListedWhereItCameFrom) {
  make_file(root_ / "work/report.txt", "text");
  auto trashed = trash_entry(root_ / "work/report.txt");
  ASSERT_TRUE(trashed.ok());
  // No volume tops are given, so the item must have gone to the home trash to be found.
  auto items = list_trash_items(trash_places(home(), {}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].record.full_path, trashed.value().trashed_path);
  EXPECT_EQ(items[0].original_path, root_ / "work/report.txt");
  ASSERT_TRUE(items[0].deleted_ms);
  // No UtcZone is needed here: the date is written and read back in the same local zone. The two
  // minutes allow for a slow run.
  EXPECT_LE(std::llabs(*items[0].deleted_ms / 1000 - std::time(nullptr)), 120);
}

TEST_F(TrashPlaceTest, RestoreRefusedWhenTheOldPathIsTakenChangesNothing) {
  make_file(root_ / "work/name.txt", "old");
  auto trashed = trash_entry(root_ / "work/name.txt");
  ASSERT_TRUE(trashed.ok());
  make_file(root_ / "work/name.txt", "new");
  // root_ holds both the work folder and the home trash, so one snapshot proves that neither the
  // new file nor the item and its info changed.
  const TreeSnapshot before = snapshot_tree(root_.path());
  auto restored = restore_entry(trashed.value().trashed_path);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(error_text(restored.error()),
            "Cannot restore " + (root_ / "work/name.txt") + ": File exists (os error 17)");
  EXPECT_EQ(snapshot_tree(root_.path()), before);
}

TEST_F(TrashPlaceTest, RestoreIntoARemovedFolderMakesItAgain) {
  make_file(root_ / "work/deep/inner/keep.txt", "kept");
  auto trashed = trash_entry(root_ / "work/deep/inner/keep.txt");
  ASSERT_TRUE(trashed.ok());
  std::vector<EntryFailure> failures;
  // Removes two levels, deep and inner, so the restore has to create more than the direct parent.
  ASSERT_TRUE(delete_entry(root_ / "work/deep", failures));
  auto restored = restore_entry(trashed.value().trashed_path);
  ASSERT_TRUE(restored.ok()) << error_text(restored.error());
  EXPECT_EQ(read_file(root_ / "work/deep/inner/keep.txt"), "kept");
  EXPECT_FALSE(exists(trashed.value().info_path));
}

TEST_F(TrashPlaceTest, RestoreAcrossFileSystemsMovesTheItemUnderItsOldName) {
  SmallVolume volume("size=4m");
  // Mounting can be impossible where the tests run; the test is then skipped with the reason
  // instead of failing.
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  // An item of the home trash whose old place is on another volume, kept under another name.
  make_file(home() + "/files/notes.txt.2", "across");
  make_file(home() + "/info/notes.txt.2.trashinfo",
            "[Trash Info]\nPath=" + volume.path() + "/sub/notes.txt\n");
  // The name at the old place comes from the info file's Path, not from the name in the trash, so
  // notes.txt.2 must arrive as notes.txt. The folder sub does not exist yet and has to be made. A
  // plain rename cannot cross file systems, so the content has to be copied.
  auto restored = restore_entry(home() + "/files/notes.txt.2");
  ASSERT_TRUE(restored.ok()) << error_text(restored.error());
  EXPECT_EQ(read_file(volume.path() + "/sub/notes.txt"), "across");
  EXPECT_FALSE(exists(home() + "/files/notes.txt.2"));
  // Checks that no copy under the old name stays behind in the trash either.
  EXPECT_FALSE(exists(home() + "/files/notes.txt"));
  EXPECT_FALSE(exists(home() + "/info/notes.txt.2.trashinfo"));
}

TEST_F(TrashPlaceTest, RestoreAcrossFileSystemsNeverReplacesAndKeepsTheItem) {
  SmallVolume volume("size=4m");
  if (!volume.mounted()) GTEST_SKIP() << volume.failure();
  make_file(home() + "/files/notes.txt.2", "trashed");
  make_file(home() + "/info/notes.txt.2.trashinfo",
            "[Trash Info]\nPath=" + volume.path() + "/notes.txt\n");
  // Without a rename that refuses a taken name in one step, the move across volumes has to keep
  // this rule in its own way.
  make_file(volume.path() + "/notes.txt", "there now");
  // Both sides are recorded, so a partial copy on the volume or a changed item in the trash would
  // show.
  const TreeSnapshot volume_before = snapshot_tree(volume.path());
  const TreeSnapshot trash_before = snapshot_tree(home());
  auto restored = restore_entry(home() + "/files/notes.txt.2");
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(error_text(restored.error()),
            "Cannot restore " + volume.path() + "/notes.txt: File exists (os error 17)");
  EXPECT_EQ(snapshot_tree(volume.path()), volume_before);
  EXPECT_EQ(snapshot_tree(home()), trash_before);
}

TEST_F(TrashPlaceTest, DeleteRemovesTheItemAndItsInfoAndLeavesTheOthers) {
  make_file(home() + "/files/gone/inner.txt", "x");
  // The link leads out of the trash. Deleting the folder must remove the link and not what it
  // points to, which the last check confirms; the machine needs an /etc/hostname for that.
  make_link("/etc/hostname", home() + "/files/gone/link");
  make_file(home() + "/info/gone.trashinfo", "[Trash Info]\nPath=/gone\n");
  make_file(home() + "/files/stays.txt", "stays");
  make_file(home() + "/info/stays.txt.trashinfo", "[Trash Info]\nPath=/stays.txt\n");
  const auto places = trash_places(home(), {});
  std::vector<EntryFailure> failures;
  EXPECT_TRUE(delete_trash_item(home() + "/files/gone", places, failures));
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(exists(home() + "/files/gone"));
  EXPECT_FALSE(exists(home() + "/info/gone.trashinfo"));
  EXPECT_EQ(read_file(home() + "/files/stays.txt"), "stays");
  // Deleting one item must remove only the info file that belongs to it.
  EXPECT_TRUE(exists(home() + "/info/stays.txt.trashinfo"));
  EXPECT_TRUE(exists("/etc/hostname"));
}

TEST_F(TrashPlaceTest, DeleteRefusesWhatIsNotATrashItem) {
  make_file(root_ / "work/files/plain.txt", "mine");
  make_file(home() + "/info/x.trashinfo", "[Trash Info]\nPath=/x\n");
  const auto places = trash_places(home(), {});
  // Three near misses: a file in a folder merely called files, an info file inside the real trash,
  // and the files folder itself, whose deletion would take all items with it.
  for (const std::string& path :
       {root_ / "work/files/plain.txt", home() + "/info/x.trashinfo", home() + "/files"}) {
    // A new list for each path, so that exactly one failure can be expected each time.
    std::vector<EntryFailure> failures;
    EXPECT_FALSE(delete_trash_item(path, places, failures)) << path;
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(error_text(failures[0].error), path + " is not in a trash");
  }
  EXPECT_EQ(read_file(root_ / "work/files/plain.txt"), "mine");
  EXPECT_TRUE(exists(home() + "/info/x.trashinfo"));
}

TEST_F(TrashPlaceTest, EmptyingRemovesEveryItemAndTheInfoLeftBehind) {
  make_file(home() + "/files/one", "1");
  make_file(home() + "/info/one.trashinfo", "[Trash Info]\nPath=/one\n");
  // An item without an info file; its deletion must still count as a success.
  make_dir(home() + "/files/two/sub");
  make_file(home() + "/info/orphan.trashinfo", "[Trash Info]\nPath=/orphan\n");
  // Lacks the .trashinfo ending, so the clearing of left-over info files must pass it by.
  make_file(home() + "/info/not-an-info", "kept");
  const auto places = trash_places(home(), {});
  std::vector<EntryFailure> failures;
  for (const std::string& path : trash_item_paths(places)) {
    EXPECT_TRUE(delete_trash_item(path, places, failures)) << path;
  }
  // Runs after the items are gone. Each deletion takes its own info file along, so this step is
  // for info files such as orphan, which have no item in files.
  remove_orphan_trash_info(places);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(count_trash_items(places), 0u);
  EXPECT_FALSE(exists(home() + "/info/one.trashinfo"));
  EXPECT_FALSE(exists(home() + "/info/orphan.trashinfo"));
  EXPECT_EQ(read_file(home() + "/info/not-an-info"), "kept");
}

TEST_F(TrashPlaceTest, AnItemThatCannotBeRemovedIsReportedAndTheRestGoOn) {
  // Root may delete regardless of folder modes, so the failure can be provoked only by switching
  // to another user.
  if (!running_as_root()) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  // A trash the unprivileged child may write to, with one item holding a folder it may not.
  TempDir shared;
  chmod(shared.path().c_str(), 0777);
  const std::string trash = shared / "Trash";
  make_trash(trash);
  // The folder locked is made by root and does not get the open mode set below, so the child
  // cannot remove what is in it.
  make_file(trash + "/files/locked/stays.txt", "stays");
  make_file(trash + "/files/free.txt", "free");
  make_file(trash + "/info/free.txt.trashinfo", "[Trash Info]\nPath=/free.txt\n");
  make_file(trash + "/info/locked.trashinfo", "[Trash Info]\nPath=/locked\n");
  for (const std::string& folder : {trash, trash + "/files", trash + "/info"}) {
    // Opens the folders that make_trash had closed to all but their owner. Removing an entry needs
    // write access to the folder that holds it.
    chmod(folder.c_str(), 0777);
  }
  chown((trash + "/files/free.txt").c_str(), 65534, 65534);
  // Built by hand, because the trash under test lies at a path of its own and not at one derived
  // from the user.
  const std::vector<TrashPlace> places = {{trash, ""}};
  // The outcome comes back as one string: a word for each item in order, then each failure's text
  // after a bar. The checks are made on it out here.
  const std::string answer = run_unprivileged([&] {
    std::vector<EntryFailure> failures;
    std::string texts;
    for (const std::string& path : {trash + "/files/locked", trash + "/files/free.txt"}) {
      // The failing item comes first on purpose, so the second word shows that the next one is
      // still handled.
      texts += delete_trash_item(path, places, failures) ? "gone;" : "kept;";
    }
    for (const EntryFailure& failure : failures) texts += "|" + error_text(failure.error);
    return texts;
  });
  // The text names the inner file that could not be removed, not the item that was asked for.
  EXPECT_EQ(answer, "kept;gone;|Cannot delete " + trash +
                        "/files/locked/stays.txt: Permission denied (os error 13)");
  EXPECT_EQ(read_file(trash + "/files/locked/stays.txt"), "stays");
  // An item that stays must keep its info file, or it could no longer be restored to its old
  // place.
  EXPECT_TRUE(exists(trash + "/info/locked.trashinfo"));
  EXPECT_FALSE(exists(trash + "/files/free.txt"));
  EXPECT_FALSE(exists(trash + "/info/free.txt.trashinfo"));
}

}  // namespace
}  // namespace tarnwick::testing
