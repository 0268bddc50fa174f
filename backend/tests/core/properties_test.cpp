// The Properties of an entry, the permission change and the folder count: a file, a folder, a
// link and a dangling one, an entry the user may not reach, and the commands' refusals and
// events.
#include "core/properties.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "core/commands.hpp"
#include "core/property_commands.hpp"
#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"

namespace tarnwick::testing {
namespace {

// Reads the mode with lstat, so a link would give its own bits and not its target's. The mask
// drops the file type and keeps the permission, set-id and sticky bits. The status starts zeroed,
// so a failed lstat gives 0.
mode_t mode_on_disk(const std::string& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(ReadProperties, DescribesAFileByItsOwnStatus) {
  TempDir dir;
  make_file(dir / "notes.txt", "twelve bytes");
  // An explicit chmod makes the mode independent of the umask the tests run under.
  chmod((dir / "notes.txt").c_str(), 0640);
  auto read = read_properties(dir / "notes.txt");
  ASSERT_TRUE(read.ok());
  const EntryProperties& p = read.value();
  EXPECT_EQ(p.name, "notes.txt");
  EXPECT_EQ(p.folder, dir.path());
  EXPECT_EQ(p.kind, PropertiesKind::file);
  EXPECT_EQ(p.mime, "text/plain");
  EXPECT_FALSE(p.description.empty());
  EXPECT_EQ(p.size, 12u);
  // The mode comes without the file type: st_mode for this file is 0100640, and p.mode must be
  // 0640.
  EXPECT_EQ(p.mode, 0640u);
  EXPECT_EQ(p.uid, geteuid());
  EXPECT_TRUE(p.editable);
  EXPECT_FALSE(p.link_target.has_value());
  struct stat status {};
  lstat((dir / "notes.txt").c_str(), &status);
  // Times are whole milliseconds since the epoch, with the rest of the nanoseconds cut off: 5 s
  // and 1999999 ns give 5001.
  EXPECT_EQ(p.modified_ms, status.st_mtim.tv_sec * 1000 + status.st_mtim.tv_nsec / 1000000);
  EXPECT_EQ(p.accessed_ms, status.st_atim.tv_sec * 1000 + status.st_atim.tv_nsec / 1000000);
}

TEST(ReadProperties, NamesOwnerAndGroupOrGivesTheirNumbers) {
  TempDir dir;
  make_file(dir / "root.txt");
  make_file(dir / "nameless.txt");
  // Succeeds only with the right to give files away, so its result is left unchecked and the
  // checks that rely on it come after the skip below. The test counts on 54321 having no entry in
  // the user and group databases.
  chown((dir / "nameless.txt").c_str(), 54321, 54321);
  const auto root = read_properties(dir / "root.txt");
  ASSERT_TRUE(root.ok());
  // The file belongs to whoever runs the tests, so the owner's name is known in advance only for
  // root.
  if (geteuid() == 0) {
    EXPECT_EQ(root.value().owner, "root");
  }
  const auto nameless = read_properties(dir / "nameless.txt");
  ASSERT_TRUE(nameless.ok());
  // GTEST_SKIP leaves the test at once; what was checked above has still run for an ordinary user.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  EXPECT_EQ(nameless.value().uid, 54321u);
  EXPECT_FALSE(nameless.value().owner.has_value());
  EXPECT_FALSE(nameless.value().group.has_value());
  // Owned by someone else: the permissions cannot be changed here.
  EXPECT_FALSE(nameless.value().editable);
}

// The entry is relative to the temporary folder. For a link, target is the text stored in the
// link, not a resolved path; for anything else it is nullopt and target_exists is false.
struct KindRow {
  std::string name;
  std::string entry;
  PropertiesKind kind;
  std::string mime;
  std::optional<std::string> target;
  bool target_exists;
  bool editable;
};

class ReadPropertiesKinds : public ::testing::TestWithParam<KindRow> {};

// Every row gets a fresh copy of the same small tree and describes one entry of it.
TEST_P(ReadPropertiesKinds, DescribesTheEntryItselfNeverItsTarget) {
  const KindRow& row = GetParam();
  TempDir dir;
  make_dir(dir / "folder");
  make_file(dir / "file.txt", "x");
  // The link texts are relative, so target_exists comes out right only if they are resolved from
  // the folder that holds the link, not from the working directory of the test.
  make_link("file.txt", dir / "link");
  make_link("missing", dir / "dangling");
  make_link("folder", dir / "to_folder");
  auto read = read_properties(dir / row.entry);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value().kind, row.kind);
  EXPECT_EQ(read.value().mime, row.mime);
  EXPECT_EQ(read.value().link_target, row.target);
  EXPECT_EQ(read.value().target_exists, row.target_exists);
  EXPECT_EQ(read.value().editable, row.editable);
}

// A trailing slash still describes the folder itself. A dangling link is read without an error: it
// stays a link, with its stored text and target_exists false. Links are not editable, whether or
// not their target exists.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadPropertiesKinds,
    ::testing::Values(KindRow{"folder", "folder", PropertiesKind::folder, "inode/directory",
                              std::nullopt, false, true},
                      KindRow{"folder_with_slash", "folder/", PropertiesKind::folder,
                              "inode/directory", std::nullopt, false, true},
                      KindRow{"link", "link", PropertiesKind::link, "inode/symlink", "file.txt",
                              true, false},
                      KindRow{"dangling_link", "dangling", PropertiesKind::link, "inode/symlink",
                              "missing", false, false},
                      KindRow{"link_to_folder", "to_folder", PropertiesKind::link, "inode/symlink",
                              "folder", true, false}),
    [](const auto& info) { return info.param.name; });

TEST(ReadProperties, GivesTheSystemsTextForAnEntryTheUserCannotReach) {
  TempDir dir;
  make_unreadable_dir(dir.path());
  make_file(dir / "locked/inner.txt");
  // The folder is closed only after inner.txt is in it, since an ordinary user could no longer
  // create the file afterwards.
  chmod((dir / "locked").c_str(), 0);
  // Root passes over permission bits, so the read has to run as an ordinary user to be refused.
  // The closure returns "read" on success, which would show up in the comparison below.
  const std::string answer = run_unprivileged([&] {
    auto read = read_properties(dir / "locked/inner.txt");
    return read.ok() ? std::string("read") : error_text(read.error());
  });
  // Opens the folder again before the checks, because an ordinary user cannot empty a folder of
  // mode 0 when the tree is removed.
  chmod((dir / "locked").c_str(), 0755);
  EXPECT_EQ(answer, "Cannot read the properties of " + (dir / "locked/inner.txt") +
                        ": Permission denied (os error 13)");
  // A missing entry fails through the same wording, with the text and number of ENOENT in place of
  // EACCES.
  auto missing = read_properties(dir / "nothing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(error_text(missing.error()), "Cannot read the properties of " + (dir / "nothing") +
                                             ": No such file or directory (os error 2)");
}

TEST(PermissionMode, AcceptsPermissionSetIdAndStickyBitsOnly) {
  // 07777 is the highest value accepted and 010000 the first one above it. 0100644 is a full
  // st_mode with the regular-file type in it: it is refused, not masked down to 0644.
  const std::pair<std::int64_t, std::optional<mode_t>> rows[] = {
      {0, 0},         {0644, 0644},           {0755, 0755},       {04755, 04755},
      {07777, 07777}, {010000, std::nullopt}, {-1, std::nullopt}, {0100644, std::nullopt}};
  for (const auto& [given, expected] : rows) {
    EXPECT_EQ(permission_mode(given), expected) << given;
  }
}

TEST(SetPermissions, ChangesTheModeOnDiskAndGivesWhatTheDiskHolds) {
  TempDir dir;
  make_file(dir / "a.txt");
  chmod((dir / "a.txt").c_str(), 0600);
  // chmod takes no notice of the umask, so all the bits of 0754 must arrive.
  auto changed = set_permissions(dir / "a.txt", 0754);
  ASSERT_TRUE(changed.ok());
  // The answer is a set of properties, and its mode has to agree with the separate look at the
  // disk on the next line.
  EXPECT_EQ(changed.value().mode, 0754u);
  EXPECT_EQ(mode_on_disk(dir / "a.txt"), 0754u);
}

// If the link were followed, the target would end up with 0777; the last check proves it kept
// 0600. The call reports a failure and does not quietly do nothing.
TEST(SetPermissions, NeverFollowsALink) {
  TempDir dir;
  make_file(dir / "target.txt");
  chmod((dir / "target.txt").c_str(), 0600);
  make_link("target.txt", dir / "link");
  auto changed = set_permissions(dir / "link", 0777);
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error().operation, Operation::set_permissions);
  EXPECT_EQ(mode_on_disk(dir / "target.txt"), 0600u);
}

TEST(SetPermissions, GivesTheSystemsTextWhenTheUserDoesNotOwnTheFile) {
  TempDir dir;
  make_file(dir / "roots.txt");
  chmod((dir / "roots.txt").c_str(), 0644);
  // The file belongs to the user running the test, so only root can drop to another user who does
  // not own it.
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  const std::string answer = run_unprivileged([&] {
    auto changed = set_permissions(dir / "roots.txt", 0777);
    return changed.ok() ? std::string("changed") : error_text(changed.error());
  });
  // Changing the mode of another user's file gives EPERM (1), not the EACCES (13) of a closed
  // folder.
  EXPECT_EQ(answer, "Cannot change the permissions of " + (dir / "roots.txt") +
                        ": Operation not permitted (os error 1)");
  EXPECT_EQ(mode_on_disk(dir / "roots.txt"), 0644u);
}

// a/ (one.bin 100 bytes, b/ (two.bin 2500 bytes, empty/)), top.txt 7 bytes, link -> a big file
// outside, which is counted as an entry but never measured through.
void make_measured_tree(const TempDir& dir) {
  // make_file is relied on to create the parent folders, as tree/a and tree/a/b are not made
  // separately. The three files in the tree add up to 100 + 2500 + 7 = 2607 bytes.
  make_file(dir / "tree/a/one.bin", std::string(100, 'x'));
  make_file(dir / "tree/a/b/two.bin", std::string(2500, 'y'));
  make_dir(dir / "tree/a/b/empty");
  make_file(dir / "tree/top.txt", "seven..");
  // Lies beside the tree, not in it: a count that followed the link would be 100000 bytes too
  // high.
  make_file(dir / "big.bin", std::string(100000, 'z'));
  make_link(dir / "big.bin", dir / "tree/link");
  // Points back to the top of the tree, so a count that followed links would go round in it.
  make_link(dir / "tree", dir / "tree/a/loop");
}

TEST(MeasureFolder, CountsAFixtureTreeExactlyWithoutFollowingLinks) {
  TempDir dir;
  make_measured_tree(dir);
  std::vector<FolderMeasure> steps;
  // The last argument is how many items lie between two reports. With 3 and a tree of 8 items,
  // reports come at 3 and 6; the last two items appear only in the returned total.
  auto measured = measure_folder(
      dir / "tree", nullptr, [&](const FolderMeasure& so_far) { steps.push_back(so_far); }, 3);
  ASSERT_TRUE(measured.ok());
  const FolderMeasure& m = measured.value();
  EXPECT_EQ(m.items, 8u);  // a, one.bin, b, two.bin, empty, top.txt, link, loop
  // Files and folders make 6 of the 8 items. The two links count as items but as neither files nor
  // folders.
  EXPECT_EQ(m.files, 3u);
  EXPECT_EQ(m.folders, 3u);
  EXPECT_EQ(m.bytes, 2607u);
  EXPECT_EQ(m.unreadable, 0u);
  // It grows as it counts.
  ASSERT_EQ(steps.size(), 2u);
  // Only the item counts are compared, because the order in which a folder gives its entries is
  // not fixed.
  EXPECT_EQ(steps[0].items, 3u);
  EXPECT_EQ(steps[1].items, 6u);
}

TEST(MeasureFolder, StopsWhenCancelledMidCount) {
  TempDir dir;
  for (int i = 0; i < 50; ++i) make_file(dir / ("many/f" + std::to_string(i)), "abc");
  std::atomic<bool> stop{false};
  // The flag is set from inside the report at item 10, so the count must look at it again before
  // taking the next entry.
  auto measured = measure_folder(
      dir / "many", &stop, [&](const FolderMeasure&) { stop.store(true); }, 10);
  // A cancelled count is no error: it returns what it had so far, here 10 files of 3 bytes.
  ASSERT_TRUE(measured.ok());
  EXPECT_EQ(measured.value().items, 10u);
  EXPECT_EQ(measured.value().bytes, 30u);
}

TEST(MeasureFolder, RefusesWhatIsNotAFolderAndCountsUnreadableFolders) {
  TempDir dir;
  make_file(dir / "file.txt");
  // A link to a folder is refused like a file, which keeps the rule that links are never followed
  // true for the starting path as well.
  make_link(dir.path(), dir / "link");
  for (const char* entry : {"file.txt", "link"}) {
    auto measured = measure_folder(dir / entry, nullptr, [](const FolderMeasure&) {});
    ASSERT_FALSE(measured.ok()) << entry;
    EXPECT_EQ(error_text(measured.error()),
              "Cannot count the contents of " + (dir / entry) + ": Not a directory (os error 20)");
  }
  make_file(dir / "tree/open.txt", "1234");
  make_file(dir / "tree/locked/hidden.txt", "secret");
  chmod((dir / "tree/locked").c_str(), 0);
  // Runs as an ordinary user because root could read the locked folder. The three numbers are put
  // into one string so that a single comparison covers them, and an error text would show in their
  // place.
  const std::string answer = run_unprivileged([&] {
    auto measured = measure_folder(dir / "tree", nullptr, [](const FolderMeasure&) {});
    if (!measured.ok()) return error_text(measured.error());
    return std::to_string(measured.value().items) + " " + std::to_string(measured.value().bytes) +
           " " + std::to_string(measured.value().unreadable);
  });
  chmod((dir / "tree/locked").c_str(), 0755);
  // Two items (open.txt and locked), 4 bytes from open.txt and one unreadable folder. The locked
  // folder still counts as an item, and what it holds adds nothing.
  EXPECT_EQ(answer, "2 4 1");
}

// expected_json is the whole JSON string with its outer quotes, so quotes inside the message
// appear escaped.
struct RefusalRow {
  std::string name;
  std::string command;
  std::string args_json;
  std::string expected_json;
};

class PropertyCommandRefusals : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(PropertyCommandRefusals, RefuseWithTheExactText) {
  const RefusalRow& row = GetParam();
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(make_call(row.command, row.args_json, caller), tasks);
  // The refusal happens while the command is dispatched: no task is queued, and the answer is
  // there without running any. So /tmp/x need not exist.
  EXPECT_EQ(tasks.pending(), 0u);
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].callback_id, kFailureId);
  EXPECT_EQ(answers[0].json_value, row.expected_json);
}

// 4096 is 010000 in octal, the first value past 0o7777 (4095). The rows for set_permissions keep a
// valid path, so the mode is what gets refused, whether out of range, of the wrong type or absent.
INSTANTIATE_TEST_SUITE_P(
    Refusals, PropertyCommandRefusals,
    ::testing::Values(
        RefusalRow{
            "properties_relative", "read_properties", R"({"path":"tmp"})",
            R"("invalid args `path` for command `read_properties`: the path must be absolute")"},
        RefusalRow{
            "mode_too_big", "set_permissions", R"({"path":"/tmp/x","mode":4096})",
            R"("invalid args `mode` for command `set_permissions`: invalid value: integer `4096`, expected permission bits of at most 0o7777")"},
        RefusalRow{
            "mode_negative", "set_permissions", R"({"path":"/tmp/x","mode":-1})",
            R"("invalid args `mode` for command `set_permissions`: invalid value: integer `-1`, expected permission bits of at most 0o7777")"},
        RefusalRow{
            "mode_text", "set_permissions", R"({"path":"/tmp/x","mode":"755"})",
            R"("invalid args `mode` for command `set_permissions`: invalid type: string \"755\", expected an integer")"},
        RefusalRow{
            "mode_fraction", "set_permissions", R"({"path":"/tmp/x","mode":4.5})",
            R"("invalid args `mode` for command `set_permissions`: invalid type: floating point `4.5`, expected an integer")"},
        RefusalRow{
            "mode_missing", "set_permissions", R"({"path":"/tmp/x"})",
            R"("invalid args `mode` for command `set_permissions`: command set_permissions missing required key mode")"},
        RefusalRow{
            "measure_without_job", "measure_folder", R"({"path":"/tmp"})",
            R"("invalid args `jobId` for command `measure_folder`: command measure_folder missing required key jobId")"}),
    [](const auto& info) { return info.param.name; });

TEST(PropertyCommands, MeasureSendsItsProgressToThePageAndAnswersTheTotal) {
  TempDir dir;
  // Enough files to pass the reporting step of 2000 twice and leave a remainder, at 2 bytes each.
  for (int i = 0; i < 4500; ++i) make_file(dir / ("many/f" + std::to_string(i)), "ab");
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(
      make_call("measure_folder", R"({"path":")" + (dir / "many") + R"(","jobId":"m1"})", caller),
      tasks);
  // dispatch_command only queues the count; it runs here, so events and answers must be read
  // afterwards.
  tasks.run_all();
  const auto events = caller->page_events();
  // Reports come at 2000 and 4000. The last 500 files are seen only in the answer, which has the
  // total of 4500 and 9000 bytes.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, kMeasureProgressEvent);
  EXPECT_EQ(events[0].payload_json,
            R"({"jobId":"m1","items":2000,"files":2000,"folders":0,"bytes":4000,"unreadable":0})");
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].callback_id, kSuccessId);
  EXPECT_EQ(
      answers[0].json_value,
      R"({"jobId":"m1","items":4500,"files":4500,"folders":0,"bytes":9000,"unreadable":0,"cancelled":false})");
}

TEST(PropertyCommands, CancelJobStopsACount) {
  TempDir dir;
  for (int i = 0; i < 4500; ++i) make_file(dir / ("many/f" + std::to_string(i)), "ab");
  auto caller = std::make_shared<RecordingCaller>();
  // The cancel is sent from inside the first progress event, while the count waits for the handler
  // to return. That fixes the stopping point at 2000 without threads or timing. The jobId must be
  // that of the running count.
  caller->on_page_event([&](const EmittedEvent&) {
    // This spawner is never run: cancel_job has to do its work during the dispatch itself.
    RecordingSpawner none;
    dispatch_command(make_call("cancel_job", R"({"jobId":"m2"})", caller), none);
  });
  RecordingSpawner tasks;
  dispatch_command(
      make_call("measure_folder", R"({"path":")" + (dir / "many") + R"(","jobId":"m2"})", caller),
      tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 2u);  // the cancel's, then the count's
  // A cancelled count still answers with its partial numbers and sets cancelled to true. Had the
  // flag been missed, the count would show 4500.
  EXPECT_EQ(
      answers[1].json_value,
      R"({"jobId":"m2","items":2000,"files":2000,"folders":0,"bytes":4000,"unreadable":0,"cancelled":true})");
}

TEST(PropertyCommands, SetPermissionsAnswersWhatTheDiskHolds) {
  TempDir dir;
  make_file(dir / "a.txt");
  chmod((dir / "a.txt").c_str(), 0600);
  auto caller = std::make_shared<RecordingCaller>();
  RecordingSpawner tasks;
  dispatch_command(
      make_call("set_permissions", R"({"path":")" + (dir / "a.txt") + R"(","mode":420})", caller),
      tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].callback_id, kSuccessId);
  // The comma in the searched text keeps a longer number that begins with 420 from matching.
  EXPECT_NE(answers[0].json_value.find(R"("mode":420,)"), std::string::npos);
  EXPECT_EQ(mode_on_disk(dir / "a.txt"), 0644u);
}

// A page whose window was asked to show an item's Properties.
class PropertiesStartCaller : public RecordingCaller {
 public:
  explicit PropertiesStartCaller(std::string path) : path_(std::move(path)) {}
  // Hands the item's path to the command in place of a real window's start request.
  StartPlace take_start_path() override { return {path_, true, true}; }

 private:
  std::string path_;
};

TEST(PropertyCommands, AWindowStartedForPropertiesNamesTheItemInItsFirstListing) {
  TempDir dir;
  make_file(dir / "item.txt");
  auto caller = std::make_shared<PropertiesStartCaller>(dir / "item.txt");
  RecordingSpawner tasks;
  // The arguments are empty, so the item's path can come only from take_start_path().
  dispatch_command(make_call("open_root", "{}", caller), tasks);
  tasks.run_all();
  const auto answers = caller->answers();
  ASSERT_EQ(answers.size(), 1u);
  // The searched text spans both members, so it also fixes that properties follows focus directly
  // and that both hold the item's full path.
  EXPECT_NE(answers[0].json_value.find(R"("focus":")" + (dir / "item.txt") + R"(","properties":")" +
                                       (dir / "item.txt") + "\""),
            std::string::npos)
      << answers[0].json_value;
}

}  // namespace
}  // namespace tarnwick::testing
