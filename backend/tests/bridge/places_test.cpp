// Tests of the page's place commands against a fake source of the system's places and a
// bookmarks file in a temporary folder.
#include "bridge/places.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixture_tree.hpp"
#include "tests/support/recording_fakes.hpp"
#include "tests/support/tree_snapshot.hpp"
#include "util/json.hpp"

namespace tarnwick {
namespace {

using testing::kFailureId;
using testing::kSuccessId;
using testing::make_call;
using testing::RecordingCaller;
using testing::RecordingSpawner;
using testing::TempDir;

// Fixed places, a bookmarks file of the test's, and volume actions kept until answered.
class FakePlaces : public PlacesSource {
 public:
  explicit FakePlaces(std::string file) : file_(std::move(file)) {}
  // Returns a copy of the field as it stands at the call, so a test can set `places` at any point
  // before the command that reads it.
  SystemPlaces system_places() override { return places; }
  std::string bookmarks_file() override { return file_; }
  void act_on_volume(VolumeAction action, const std::string& id,
                     std::function<void(std::optional<std::string>)> done) override {
    // The action is only recorded here and `done` is not called, so the command stays unanswered
    // until the test calls `pending`.
    actions.emplace_back(action, id);
    pending = std::move(done);
  }

  SystemPlaces places;
  std::vector<std::pair<VolumeAction, std::string>> actions;
  // Holds only the latest action's callback: a second action replaces the first one's, which can
  // then no longer be answered.
  std::function<void(std::optional<std::string>)> pending;

 private:
  std::string file_;
};

// A page's command handler with all it touches. Member order matters: the initializer of `places`
// reads `dir`, and that of `handler` uses `places`. The handler's lambda captures `this`, so a
// copied or moved Handled would still write to the `inner` of the one it came from.
struct Handled {
  TempDir dir;
  std::shared_ptr<RecordingCaller> caller = std::make_shared<RecordingCaller>();
  std::shared_ptr<FakePlaces> places = std::make_shared<FakePlaces>(dir / "gtk-3.0/bookmarks");
  std::vector<std::string> inner;
  RecordingSpawner tasks;
  CommandHandler handler = with_place_commands(
      [this](CommandCall call, TaskSpawner&) { inner.push_back(call.name); }, places);

  // Runs the spawned tasks before returning, so answers given by the handler or by a task are
  // there for the next line. A volume action's answer still waits for `places->pending`.
  void run(const std::string& name, std::string_view args) {
    handler(make_call(name, args, caller), tasks);
    tasks.run_all();
  }
  // Needs at least one answer: `back()` on an empty list is undefined, so tests that expect
  // silence check `answers().empty()` instead.
  std::string last_answer() const { return caller->answers().back().json_value; }
  std::uint32_t last_callback() const { return caller->answers().back().callback_id; }
};

TEST(PlacesJsonTest, ListsHomeFoldersRootBookmarksAndVolumes) {
  SystemPlaces places;
  places.home = "/home/ann";
  // The desktop folder is the home folder itself and is left out of the expected `folders`; the
  // music folder takes its name, "Musik", from the end of its path.
  places.user_folders = {{"desktop", "/home/ann"}, {"music", "/home/ann/Musik"}};
  places.volumes = {{"mount:/media/x", "x", "/media/x", false, true, false},
                    {"volume:1234", "Disk \"B\"", std::nullopt, true, false, true}};
  // The last argument gives `exists` for the bookmark at the same position: the single false
  // belongs to "Work".
  EXPECT_EQ(places_json(places, {{"Work", "/srv/work"}}, {false}),
            R"({"home":{"name":"Home","path":"/home/ann"},)"
            R"("folders":[{"kind":"music","name":"Musik","path":"/home/ann/Musik"}],)"
            R"("root":{"name":"File System","path":"/"},)"
            R"("bookmarks":[{"name":"Work","path":"/srv/work","exists":false}],)"
            R"("volumes":[{"id":"mount:/media/x","name":"x","mount_path":"/media/x",)"
            R"("can_mount":false,"can_unmount":true,"can_eject":false},)"
            R"({"id":"volume:1234","name":"Disk \"B\"","mount_path":null,)"
            R"("can_mount":true,"can_unmount":false,"can_eject":true}]})");
}

TEST(PlaceCommandTest, ListsTheBookmarksWithWhetherTheirFolderExists) {
  Handled page;
  page.places->places.home = "/home/ann";
  // Three kinds of line: one with a label, an sftp one that must not be listed, and one without a
  // label, which is named "folder" after the end of its path.
  testing::make_file(page.dir / "gtk-3.0/bookmarks",
                     "file://" + page.dir / "here Here\nsftp://h/x X\nfile:///no/such/folder\n");
  page.run("list_places", "{}");
  ASSERT_EQ(page.last_callback(), kSuccessId);
  // The text searched for has both local bookmarks side by side, so it also fails if the sftp line
  // is listed between them.
  EXPECT_NE(page.last_answer().find(R"("bookmarks":[{"name":"Here","path":")" + page.dir.path() +
                                    R"(/here","exists":false},{"name":"folder","path":)"
                                    R"("/no/such/folder","exists":false}])"),
            std::string::npos)
      << page.last_answer();
  // Only the folder changes, not the bookmarks file, so the second listing shows that existence is
  // looked up for each command.
  testing::make_dir(page.dir / "here");
  page.run("list_places", "{}");
  EXPECT_NE(page.last_answer().find(R"(/here","exists":true})"), std::string::npos);
}

TEST(PlaceCommandTest, AddsRenamesAndRemovesBookmarksInTheFile) {
  Handled page;
  const std::string file = page.dir / "gtk-3.0/bookmarks";
  // The test writes no bookmarks file beforehand, so the first addition has to work without one.
  page.run("add_bookmark", R"({"path":"/srv/a b"})");
  EXPECT_EQ(page.last_answer(), "true");
  // The path's space is written as %20, because a plain space separates the address from the
  // label, as the rename below shows.
  EXPECT_EQ(testing::read_file(file), "file:///srv/a%20b\n");
  page.run("add_bookmark", R"({"path":"/srv/a b"})");
  EXPECT_EQ(page.last_answer(), "false");
  page.run("rename_bookmark", R"({"path":"/srv/a b","name":"Shared things"})");
  EXPECT_EQ(page.last_callback(), kSuccessId);
  EXPECT_EQ(testing::read_file(file), "file:///srv/a%20b Shared things\n");
  page.run("remove_bookmark", R"({"path":"/srv/a b"})");
  EXPECT_EQ(page.last_callback(), kSuccessId);
  EXPECT_EQ(testing::read_file(file), "");
  EXPECT_TRUE(page.inner.empty());
}

TEST(PlaceCommandTest, RefusesBadArgumentsAndLeavesTheFileAlone) {
  Handled page;
  const std::string file = page.dir / "gtk-3.0/bookmarks";
  // With only /a bookmarked, /b tests the unknown path, while the bad names for /a cannot be
  // refused for a missing bookmark.
  testing::make_file(file, "file:///a A\n");
  struct Case {
    const char* name;
    const char* args;
    std::string refusal;
  };
  // In these raw strings `\n` stays a JSON escape, so the name becomes two lines only once the
  // arguments are parsed.
  const Case cases[] = {
      {"add_bookmark", R"({})",
       "invalid args `path` for command `add_bookmark`: command add_bookmark missing required "
       "key path"},
      {"add_bookmark", R"({"path":"relative"})",
       "invalid args `path` for command `add_bookmark`: the path must be absolute"},
      {"remove_bookmark", R"({"path":"/b"})", "/b is not bookmarked"},
      {"rename_bookmark", R"({"path":"/b","name":"B"})", "/b is not bookmarked"},
      {"rename_bookmark", R"({"path":"/a","name":"two\nlines"})",
       "A bookmark's name cannot contain a line break"},
      {"rename_bookmark", R"({"path":"/a","name":5})",
       "invalid args `name` for command `rename_bookmark`: invalid type: integer `5`, expected "
       "a string"},
      {"mount_volume", R"({"id":true})",
       "invalid args `id` for command `mount_volume`: invalid type: boolean `true`, expected a "
       "string"},
  };
  for (const Case& c : cases) {
    page.run(c.name, c.args);
    EXPECT_EQ(page.last_callback(), kFailureId) << c.name << " " << c.args;
    EXPECT_EQ(page.last_answer(), json_string(c.refusal)) << c.name << " " << c.args;
  }
  EXPECT_EQ(testing::read_file(file), "file:///a A\n");
  // The mount with a boolean id must be refused before it reaches the source.
  EXPECT_TRUE(page.places->actions.empty());
}

TEST(PlaceCommandTest, AnswersAVolumeActionWhenItEnds) {
  Handled page;
  page.run("unmount_volume", R"({"id":"mount:/media/x"})");
  ASSERT_EQ(page.places->actions.size(), 1u);
  EXPECT_EQ(page.places->actions[0],
            std::make_pair(VolumeAction::unmount, std::string("mount:/media/x")));
  // `run` has already run every task, so an empty list means the command is waiting for the volume
  // action itself.
  EXPECT_TRUE(page.caller->answers().empty());
  // A text ends the action as a failure with that text as the answer; `std::nullopt`, further
  // down, ends it as a success with null.
  page.places->pending("target is busy");
  EXPECT_EQ(page.last_callback(), kFailureId);
  EXPECT_EQ(page.last_answer(), "\"target is busy\"");
  page.run("eject_volume", R"({"id":"volume:1"})");
  page.run("mount_volume", R"({"id":"volume:1"})");
  EXPECT_EQ(page.places->actions[1].first, VolumeAction::eject);
  EXPECT_EQ(page.places->actions[2].first, VolumeAction::mount);
  // `pending` now belongs to the mount, the later of the two actions, so this answers the mount
  // and leaves the eject open.
  page.places->pending(std::nullopt);
  EXPECT_EQ(page.last_callback(), kSuccessId);
  EXPECT_EQ(page.last_answer(), "null");
}

TEST(PlaceCommandTest, PassesOtherCommandsOn) {
  Handled page;
  page.run("open_dir", R"({"fullPath":"/"})");
  EXPECT_EQ(page.inner, std::vector<std::string>{"open_dir"});
  EXPECT_TRUE(is_place_command("list_places"));
  EXPECT_TRUE(is_place_command("eject_volume"));
  EXPECT_FALSE(is_place_command("open_dir"));
}

}  // namespace
}  // namespace tarnwick
