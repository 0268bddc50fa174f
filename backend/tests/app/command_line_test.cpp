// The command line read into windows to open, the help and version, and refused arguments.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include "app/configuration.hpp"

namespace tarnwick::testing {
namespace {

using Action = CommandLine::Action;

// Passed in place of the program's own switch test, so these cases can accept the switch whatever
// the build allows.
bool only_switch(std::string_view argument) {
  return argument == "--automation";
}

// Fixes the working folder, which is why relative arguments below are expected under /work/here.
CommandLine read(std::vector<std::string_view> arguments) {
  return parse_command_line(arguments, "/work/here", only_switch);
}

TEST(CommandLine, ReadsFoldersFilesAndLocalAddresses) {
  const struct {
    std::vector<std::string_view> arguments;
    std::vector<std::string> paths;
  } cases[] = {
      {{}, {}},
      {{"/tmp"}, {"/tmp"}},
      {{"docs", "./a b"}, {"/work/here/docs", "/work/here/./a b"}},
      {{"file:///home/ann/My%20Files"}, {"/home/ann/My Files"}},
      {{"file://localhost/srv/x"}, {"/srv/x"}},
      {{"file:/srv/y"}, {"/srv/y"}},
      {{"file:///a/%FFname"}, {"/a/\xFFname"}},
      {{"file:///a/b?query#part"}, {"/a/b"}},
      {{"--", "--help", "-x"}, {"/work/here/--help", "/work/here/-x"}},
      {{"--automation", "/tmp"}, {"/tmp"}},
      {{"notes:2024"}, {"/work/here/notes:2024"}},
      {{"trash:///", "/tmp"}, {"trash:///", "/tmp"}},
  };
  for (const auto& c : cases) {
    const CommandLine line = read(c.arguments);
    EXPECT_EQ(line.action, Action::run);
    EXPECT_EQ(line.start_paths, c.paths);
    // An accepted switch such as --automation must leave neither a path nor a message behind.
    EXPECT_TRUE(line.messages.empty());
  }
}

// The refusals cover a foreign scheme, a remote host, an escaped NUL byte, an escape with a
// non-hex digit, an empty argument and a path below the trash root.
TEST(CommandLine, RefusesOtherAddressesWithAMessageAndGoesOn) {
  const struct {
    std::string_view argument;
    std::string message;
  } cases[] = {
      {"https://example.org/x",
       "tarnwick: cannot open https://example.org/x: only file:// addresses of this computer can "
       "be opened"},
      {"file://server/share/x",
       "tarnwick: cannot open file://server/share/x: only file:// addresses of this computer can "
       "be opened"},
      {"file:///a/%00b",
       "tarnwick: cannot open file:///a/%00b: only file:// addresses of this computer can be "
       "opened"},
      {"file:///a/%G1",
       "tarnwick: cannot open file:///a/%G1: only file:// addresses of this "
       "computer can be opened"},
      {"", "tarnwick: an empty argument names no folder"},
      {"trash:///x",
       "tarnwick: cannot open trash:///x: only file:// addresses of this computer can be opened"},
  };
  for (const auto& c : cases) {
    // The valid path after each refused argument shows that parsing goes on: the action stays run
    // and /tmp is still opened.
    const CommandLine line = read({c.argument, "/tmp"});
    EXPECT_EQ(line.action, Action::run);
    EXPECT_EQ(line.start_paths, std::vector<std::string>{"/tmp"});
    EXPECT_EQ(line.messages, std::vector<std::string>{c.message});
  }
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
  EXPECT_EQ(read({"/tmp", "--help"}).action, Action::help);
  EXPECT_EQ(read({"-h"}).action, Action::help);
  EXPECT_EQ(read({"--version"}).action, Action::version);
  // Unlike a refused address, an unknown option ends in a usage error. The newline in it must
  // appear in the message as a backslash and the letter n, so one message stays on one line.
  const CommandLine unknown = read({"--display=:9\n"});
  EXPECT_EQ(unknown.action, Action::usage_error);
  EXPECT_EQ(
      unknown.messages,
      std::vector<std::string>{"tarnwick: unknown option --display=:9\\n (try tarnwick --help)"});
  // A relative path needs the working folder.
  const CommandLine lost = parse_command_line({"docs"}, "", only_switch);
  // With an empty working folder "docs" cannot be made absolute, so it is dropped and reported in
  // a single message.
  EXPECT_TRUE(lost.start_paths.empty());
  EXPECT_EQ(lost.messages.size(), 1u);
}

TEST(CommandLine, TheBusStartsTheProgramAsAServiceWithoutAWindow) {
  EXPECT_FALSE(read({"/tmp"}).service);
  const CommandLine service = read({"--gapplication-service"});
  EXPECT_EQ(service.action, Action::run);
  EXPECT_TRUE(service.service);
  EXPECT_TRUE(service.start_paths.empty());
  // After "--" it is a name like any other.
  const CommandLine named = read({"--", "--gapplication-service"});
  // Everything after "--" is a path, so the service flag must stay off here.
  EXPECT_FALSE(named.service);
  EXPECT_EQ(named.start_paths, std::vector<std::string>{"/work/here/--gapplication-service"});
}

TEST(CommandLine, TheReleaseProgramHasNoAutomationSwitch) {
  // Uses the real switch test instead of only_switch: once it refuses the argument, the parser
  // treats it like any unknown option.
  EXPECT_FALSE(is_automation_switch("--automation"));
  EXPECT_EQ(parse_command_line({"--automation"}, "/", is_automation_switch).action,
            Action::usage_error);
}

TEST(Configuration, OpensOneWindowPerStartPath) {
  const AssetTable none{};
  ApplicationSettings settings = compiled_settings(none);
  // The compiled settings start with one window, which takes the first path; the further ones
  // become additional windows, the second labelled "main-2".
  open_windows_at(settings, {"/a", "/b", "/c"});
  ASSERT_EQ(settings.windows.size(), 3u);
  EXPECT_EQ(settings.windows[0].label, "main");
  EXPECT_EQ(settings.windows[1].label, "main-2");
  EXPECT_EQ(settings.windows[2].start_path, "/c");
  EXPECT_EQ(settings.windows[2].title, "files");
  ApplicationSettings plain = compiled_settings(none);
  open_windows_at(plain, {});
  // An empty list keeps the single compiled window, with an empty start path.
  ASSERT_EQ(plain.windows.size(), 1u);
  EXPECT_EQ(plain.windows[0].start_path, "");
}

}  // namespace
}  // namespace tarnwick::testing
