// What "Open With" offers and accepts, and the application commands against a fake desktop.
#include "bridge/applications.hpp"

#include <gtest/gtest.h>

#include "core/errors.hpp"
#include "tests/support/recording_fakes.hpp"

namespace tarnwick::testing {
namespace {

// Flattens an offer into one string that shows order and default together: B as default before A
// reads "b.desktop* a.desktop".
std::string ids(const std::vector<OfferedApplication>& offered) {
  std::string text;
  for (const OfferedApplication& application : offered) {
    if (!text.empty()) text += ' ';
    text += application.id + (application.is_default ? "*" : "");
  }
  return text;
}

// One row of the table below; the name also becomes the test's suffix, so it must be unique and
// use only letters, digits and underscores.
struct OfferRow {
  std::string name;
  RegisteredApplications registered;
  std::string expected;
};

class OfferedApplicationsTest : public ::testing::TestWithParam<OfferRow> {};

TEST_P(OfferedApplicationsTest, PutsTheDefaultFirstAndListsEachOnce) {
  EXPECT_EQ(ids(offered_applications(GetParam().registered)), GetParam().expected);
}

// The default leads even when it is missing from the registered list, and is not repeated when it
// is there. Entries with an empty id are left out, a default included: with X as a default without
// id, only "a.desktop" remains and carries no star. In the last row three entries and a default
// shrink to "a.desktop*".
INSTANTIATE_TEST_SUITE_P(
    Offers, OfferedApplicationsTest,
    ::testing::Values(OfferRow{"none", {{}, std::nullopt}, ""},
                      OfferRow{"no_default",
                               {{{"a.desktop", "A"}, {"b.desktop", "B"}}, std::nullopt},
                               "a.desktop b.desktop"},
                      OfferRow{"default_moved_first",
                               {{{"a.desktop", "A"}, {"b.desktop", "B"}, {"c.desktop", "C"}},
                                ApplicationInfo{"c.desktop", "C"}},
                               "c.desktop* a.desktop b.desktop"},
                      OfferRow{"default_not_among_the_others",
                               {{{"a.desktop", "A"}}, ApplicationInfo{"chosen.desktop", "Chosen"}},
                               "chosen.desktop* a.desktop"},
                      OfferRow{"default_without_id",
                               {{{"a.desktop", "A"}}, ApplicationInfo{"", "X"}},
                               "a.desktop"},
                      OfferRow{"duplicates_and_empty_ids",
                               {{{"a.desktop", "A"}, {"", "Nameless"}, {"a.desktop", "A again"}},
                                ApplicationInfo{"a.desktop", "A"}},
                               "a.desktop*"}),
    [](const auto& info) { return info.param.name; });

TEST(FindOffered, AcceptsOnlyAnOfferedId) {
  const auto offered = offered_applications(
      {{{"a.desktop", "A"}, {"b.desktop", "B"}}, ApplicationInfo{"b.desktop", "B"}});
  ASSERT_TRUE(find_offered(offered, "a.desktop"));
  EXPECT_EQ(find_offered(offered, "b.desktop")->name, "B");
  // The id must match exactly: a prefix, a display name, a path-like form and a trailing space are
  // all refused, and so is the empty string.
  for (const char* refused : {"", "c.desktop", "a", "A", "../a.desktop", "a.desktop "}) {
    EXPECT_FALSE(find_offered(offered, refused)) << refused;
  }
}

// A desktop that records what it is asked to start.
class FakeDesktop : public DesktopApplications {
 public:
  // Knows only text/plain, and puts its default second in the list, so a correct answer has to
  // reorder it.
  RegisteredApplications registered_for(const std::string& mime) override {
    types.push_back(mime);
    if (mime != "text/plain") return {};
    return {{{"editor.desktop", "Editor"}, {"viewer.desktop", "Viewer"}},
            ApplicationInfo{"viewer.desktop", "Viewer"}};
  }
  std::optional<std::string> launch(const std::string& id, const std::string& path) override {
    // Recorded before the preset failure is returned, so a failed launch still shows up in the
    // list.
    launched.push_back(id + " " + path);
    return launch_failure;
  }
  void choose(const std::string& path, const std::string& mime,
              std::function<void(ChooserOutcome)> done) override {
    chooser.push_back(path + " " + mime);
    // Holds the completion instead of calling it, which lets a test decide when the chooser
    // closes.
    pending = std::move(done);
  }
  std::optional<std::string> open_terminal(const std::string& path) override {
    terminals.push_back(path);
    return terminal_failure;
  }

  std::vector<std::string> types, launched, chooser, terminals;
  // Left empty these mean success; a test sets one to make the next calls fail with that text.
  std::optional<std::string> launch_failure, terminal_failure;
  std::function<void(ChooserOutcome)> pending;
};

// Wires the application commands to the fake desktop, a recording caller and an inner handler that
// only notes the names passed on. The inner handler captures `this`, so an instance must stay
// where it was built; the tests keep it as a local variable.
struct Handled {
  std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
  std::shared_ptr<RecordingCaller> caller = std::make_shared<RecordingCaller>();
  std::vector<std::string> inner;
  CommandHandler handler;
  RecordingSpawner tasks;

  Handled() {
    handler = with_application_commands(
        [this](CommandCall call, TaskSpawner&) { inner.push_back(call.name); }, desktop);
  }
  void run(const std::string& name, std::string_view args) {
    handler(make_call(name, args, caller), tasks);
  }
  // Needs at least one answer, since back() on an empty list is undefined.
  std::string last_answer() const { return caller->answers().back().json_value; }
};

TEST(ApplicationCommands, ListsTheApplicationsOfTheFilesTypeDefaultFirst) {
  Handled page;
  page.run("list_applications", R"({"path":"/home/u/notes.txt"})");
  EXPECT_EQ(page.desktop->types, std::vector<std::string>{"text/plain"});
  EXPECT_EQ(page.last_answer(), R"([{"id":"viewer.desktop","name":"Viewer","default":true},)"
                                R"({"id":"editor.desktop","name":"Editor","default":false}])");
  // The fake has nothing registered for this file's type, and the answer is an empty array instead
  // of an error.
  page.run("list_applications", R"({"path":"/home/u/unknown.zzz9"})");
  EXPECT_EQ(page.last_answer(), "[]");
}

TEST(ApplicationCommands, OpensWithAnOfferedApplicationAndRefusesAnyOther) {
  Handled page;
  page.run("open_with", R"({"path":"/home/u/notes.txt","application":"editor.desktop"})");
  EXPECT_EQ(page.caller->answers().back().callback_id, kSuccessId);
  // The id is checked against what is offered for the file's type, so a well-formed request with
  // an unlisted application fails before anything is launched.
  page.run("open_with", R"({"path":"/home/u/notes.txt","application":"evil.desktop"})");
  EXPECT_EQ(
      page.last_answer(),
      R"("invalid args `application` for command `open_with`: evil.desktop is not an application for text/plain")");
  page.run("open_with", R"({"path":"relative.txt","application":"editor.desktop"})");
  EXPECT_EQ(page.last_answer(),
            R"("invalid args `path` for command `open_with`: the path must be absolute")");
  page.run("open_with", R"({"path":"/home/u/notes.txt"})");
  EXPECT_EQ(
      page.last_answer(),
      R"("invalid args `application` for command `open_with`: command open_with missing required key application")");
  // Of the four requests so far only the first reached the desktop; the unlisted application, the
  // relative path and the missing key were refused beforehand.
  EXPECT_EQ(page.desktop->launched, std::vector<std::string>{"editor.desktop /home/u/notes.txt"});
  page.desktop->launch_failure = "Failed to execute child process “x” (No such file or directory)";
  page.run("open_with", R"({"path":"/home/u/notes.txt","application":"viewer.desktop"})");
  EXPECT_EQ(page.caller->answers().back().callback_id, kFailureId);
  // The desktop's own text goes to the page unchanged, as a JSON string on the failure callback.
  // The longer raw string delimiter is needed because the text itself contains a parenthesis
  // followed by a quote.
  EXPECT_EQ(page.last_answer(),
            R"json("Failed to execute child process “x” (No such file or directory)")json");
}

TEST(ApplicationCommands, AnswersTheChooserOnceItCloses) {
  Handled page;
  page.run("choose_application", R"({"path":"/home/u/notes.txt"})");
  EXPECT_EQ(page.desktop->chooser, std::vector<std::string>{"/home/u/notes.txt text/plain"});
  // No answer may be sent while the chooser is open; it comes only when the held completion runs.
  EXPECT_TRUE(page.caller->answers().empty());
  page.desktop->pending({true, std::nullopt});
  EXPECT_EQ(page.last_answer(), R"({"launched":true})");
  page.run("choose_application", R"({"path":"/home/u/notes.txt"})");
  // Closing without a launch and without an error text is still a normal answer, with launched set
  // to false.
  page.desktop->pending({false, std::nullopt});
  EXPECT_EQ(page.last_answer(), R"({"launched":false})");
}

TEST(ApplicationCommands, OpensATerminalOrSaysWhyNotAndPassesOtherCommandsOn) {
  Handled page;
  page.run("open_terminal", R"({"path":"/home/u"})");
  EXPECT_EQ(page.caller->answers().back().callback_id, kSuccessId);
  page.desktop->terminal_failure = no_terminal_text();
  page.run("open_terminal", R"({"path":"/home/u"})");
  EXPECT_EQ(page.last_answer(),
            R"("No terminal program is installed: x-terminal-emulator was not found")");
  // Both requests reached the desktop, including the one that failed, because the fake records the
  // path before returning its result.
  EXPECT_EQ(page.desktop->terminals, (std::vector<std::string>{"/home/u", "/home/u"}));
  // Not an application command, so it must arrive at the inner handler; the earlier open_terminal
  // calls must not appear there.
  page.run("open_dir", R"({"fullPath":"/"})");
  EXPECT_EQ(page.inner, std::vector<std::string>{"open_dir"});
}

}  // namespace
}  // namespace tarnwick::testing
