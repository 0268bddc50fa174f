// Tests of the clipboard's file formats and the page's clipboard commands, against a fake
// clipboard.
#include "bridge/clipboard_files.hpp"

#include <gtest/gtest.h>

#include "tests/support/recording_fakes.hpp"

namespace tarnwick {
namespace {

using testing::kFailureId;
using testing::kSuccessId;
using testing::make_call;
using testing::RecordingCaller;
using testing::RecordingSpawner;

// Checks the text forms of a file list, the choice among the forms a clipboard holds, and the two
// page commands built on them. The first tests call the converters directly, once against exact
// text and once as a round trip. A table then feeds sets of three texts to files_from_clipboard,
// and the last tests drive the commands through a wrapped handler whose fake clipboard and caller
// record what reached them. The sample paths hold a space, a two-byte UTF-8 letter and a percent
// sign, which are all escaped in a URI.
const std::vector<std::string> kPaths = {"/home/ann/a b.txt", "/home/ann/caf\xc3\xa9", "/tmp/100%"};

TEST(ClipboardFilesTest, WritesTheFormatsOtherFileManagersRead) {
  // The first line is the verb and the URIs follow, with no line end after the last. Escaping
  // works on bytes, so the letter \xc3\xa9 becomes %C3%A9, and the percent sign itself becomes %25
  // so that it cannot be read as the start of an escape.
  EXPECT_EQ(gnome_copied_files_text({kPaths, false}),
            "copy\nfile:///home/ann/a%20b.txt\nfile:///home/ann/caf%C3%A9\nfile:///tmp/100%25");
  EXPECT_EQ(gnome_copied_files_text({{"/x"}, true}), "cut\nfile:///x");
  // A URI list ends each line with CR LF, the last one included, while plain paths are unescaped
  // and have a newline only between them.
  EXPECT_EQ(uri_list_text({"/x", "/y z"}), "file:///x\r\nfile:///y%20z\r\n");
  EXPECT_EQ(plain_paths_text({"/x", "/y z"}), "/x\n/y z");
}

TEST(ClipboardFilesTest, ReadsBackWhatItWrites) {
  // Both verbs are tried because the cut flag travels in the first line alone; losing it would
  // turn a move into a copy.
  for (const bool cut : {false, true}) {
    auto files = read_gnome_copied_files(gnome_copied_files_text({kPaths, cut}));
    ASSERT_TRUE(files);
    EXPECT_EQ(files->paths, kPaths);
    EXPECT_EQ(files->cut, cut);
  }
  // These two forms carry no verb, so only the paths can come back. The URI list's final CR LF
  // must not yield an extra empty path.
  EXPECT_EQ(read_uri_list(uri_list_text(kPaths)), kPaths);
  EXPECT_EQ(read_plain_paths(plain_paths_text(kPaths)), kPaths);
}

struct ReadRow {
  const char* name;
  ClipboardTexts texts;
  // Empty means that the texts must yield no files at all; `cut` is then not compared.
  std::optional<std::vector<std::string>> paths;
  bool cut;
};

class ClipboardReadTest : public ::testing::TestWithParam<ReadRow> {};

TEST_P(ClipboardReadTest, TakesTheFirstFormatNamingFiles) {
  const ReadRow& row = GetParam();
  auto files = files_from_clipboard(row.texts);
  if (!row.paths) {
    EXPECT_FALSE(files);
    return;
  }
  ASSERT_TRUE(files);
  EXPECT_EQ(files->paths, *row.paths);
  EXPECT_EQ(files->cut, row.cut);
}

// The three texts of a row are the GNOME form, the URI list and the plain paths, tried in that
// order. A form that cannot be read falls through to the next: the unknown verb "move" leads to /b
// from the URI list, with cut false. One bad line spoils a whole plain text, so "/a\nhello" gives
// nothing rather than /a, whereas comment lines in a URI list and blank lines in plain text are
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClipboardReadTest,
    ::testing::Values(
        ReadRow{"gnome_first", {"cut\nfile:///a\n", "file:///b\r\n", "/c"}, {{"/a"}}, true},
        ReadRow{"gnome_unreadable_then_uri_list",
                {"move\nfile:///a", "file:///b\r\n", "/c"},
                {{"/b"}},
                false},
        ReadRow{"uri_list_with_comment_and_localhost",
                {std::nullopt, "# from a drop\r\nfile://localhost/b%20c\r\nfile:///d\r\n",
                 std::nullopt},
                {{"/b c", "/d"}},
                false},
        ReadRow{"another_host_is_not_ours",
                {std::nullopt, "file://elsewhere/b\r\n", "/c"},
                {{"/c"}},
                false},
        ReadRow{"web_address_is_no_file",
                {std::nullopt, "https://example.com/\r\n", std::nullopt},
                std::nullopt,
                false},
        ReadRow{
            "plain_paths", {std::nullopt, std::nullopt, "/a\n\n/b c\n"}, {{"/a", "/b c"}}, false},
        ReadRow{"plain_text_that_is_not_paths",
                {std::nullopt, std::nullopt, "/a\nhello"},
                std::nullopt,
                false},
        ReadRow{"a_NUL_does_not_decode",
                {std::nullopt, "file:///a%00b\r\n", std::nullopt},
                std::nullopt,
                false},
        ReadRow{"nothing_offered", {}, std::nullopt, false}),
    [](const ::testing::TestParamInfo<ReadRow>& info) { return std::string(info.param.name); });

// A clipboard that keeps what it was offered and answers reads with set texts.
class FakeClipboard : public FileClipboard {
 public:
  void offer(ClipboardFiles files) override { offered.push_back(std::move(files)); }
  // The callback is held until a test calls `pending`, which lets a test look at the state between
  // the request and the answer. A second read replaces the callback of the first.
  void read(std::function<void(ClipboardTexts)> done) override { pending = std::move(done); }

  std::vector<ClipboardFiles> offered;
  std::function<void(ClipboardTexts)> pending;
};

// Wires the clipboard commands around an inner handler that only notes the names of calls passed
// on to it. The fakes are shared pointers because the handler keeps the clipboard while the test
// still inspects it.
struct Handled {
  std::shared_ptr<RecordingCaller> caller = std::make_shared<RecordingCaller>();
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
  std::vector<std::string> inner;
  CommandHandler handler;
  RecordingSpawner tasks;

  Handled() {
    // The lambda captures `this`, so a Handled must stay where it was built: a copy's handler
    // would still write to the first object's `inner`.
    handler = with_clipboard_commands(
        [this](CommandCall call, TaskSpawner&) { inner.push_back(call.name); }, clipboard);
  }
  void run(const std::string& name, std::string_view args) {
    handler(make_call(name, args, caller), tasks);
  }
};

TEST(ClipboardCommandTest, SetsFilesAndRefusesBadArguments) {
  Handled page;
  page.run("set_clipboard_files", R"({"paths":["/a","/b"],"cut":true})");
  ASSERT_EQ(page.clipboard->offered.size(), 1u);
  EXPECT_EQ(page.clipboard->offered[0].paths, (std::vector<std::string>{"/a", "/b"}));
  EXPECT_TRUE(page.clipboard->offered[0].cut);
  // Neither of these calls may reach the clipboard: one path is not absolute, and the other call
  // has a string where a boolean belongs.
  page.run("set_clipboard_files", R"({"paths":["relative"]})");
  page.run("set_clipboard_files", R"({"paths":["/a"],"cut":"yes"})");
  const auto answers = page.caller->answers();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].callback_id, kSuccessId);
  EXPECT_EQ(answers[0].json_value, "null");
  // Errors are sent as JSON text, so the message has its own surrounding quotes, and quotes inside
  // it are escaped once more.
  EXPECT_EQ(answers[1].json_value,
            "\"invalid args `paths` for command `set_clipboard_files`: the path must be "
            "absolute\"");
  EXPECT_EQ(answers[2].json_value,
            "\"invalid args `cut` for command `set_clipboard_files`: invalid type: string "
            "\\\"yes\\\", expected a boolean\"");
  // Still the one offer from the first call, which shows that arguments are checked before
  // anything is offered.
  EXPECT_EQ(page.clipboard->offered.size(), 1u);
}

TEST(ClipboardCommandTest, ReadsFilesOnceTheClipboardAnswersAndPassesOtherCommandsOn) {
  Handled page;
  page.run("read_clipboard_files", "{}");
  // No answer may be sent before the clipboard has delivered its texts.
  EXPECT_TRUE(page.caller->answers().empty());
  ASSERT_TRUE(page.clipboard->pending);
  page.clipboard->pending({"cut\nfile:///a%20b", std::nullopt, std::nullopt});
  page.run("read_clipboard_files", "{}");
  // Texts that name no files make the command fail instead of succeeding with an empty list.
  page.clipboard->pending({std::nullopt, std::nullopt, "not a path"});
  page.run("open_dir", R"({"fullPath":"/"})");
  const auto answers = page.caller->answers();
  // Two answers for three calls: the inner handler records open_dir without answering it.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].callback_id, kSuccessId);
  EXPECT_EQ(answers[0].json_value, R"({"paths":["/a b"],"cut":true})");
  EXPECT_EQ(answers[1].callback_id, kFailureId);
  EXPECT_EQ(answers[1].json_value, "\"The clipboard holds no files\"");
  EXPECT_EQ(page.inner, std::vector<std::string>{"open_dir"});
}

}  // namespace
}  // namespace tarnwick
