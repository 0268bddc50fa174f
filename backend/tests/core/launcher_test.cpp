// Tests of opening a file with a fake xdg-open first on PATH: the path as one argument, failures
// with their error line, and a refused NUL byte.
#include "core/launcher.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/fixture_tree.hpp"
#include "util/standard_output.hpp"

namespace tarnwick::testing {
namespace {

// Gives the whole content, NUL bytes included, and an empty string when the file cannot be opened.
// The tests rely on the latter: without a record file the launcher did not run.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Puts a fake launcher first on PATH for the life of the fixture. It records its arguments,
// writes a line to its standard output and LAUNCHER_ERROR to its standard error, and then exits
// with LAUNCHER_STATUS (0 when unset) or kills itself with LAUNCHER_SIGNAL.
class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_path_ = std::getenv("PATH");
    record_ = bin_ / "arguments";
    // The script ends each argument with a NUL, so the record shows where one argument stops and
    // the next begins, even if it holds spaces or line ends. The redirection empties the record on
    // each run, and it is written before the script can exit or kill itself. With LINGER set, the
    // script also leaves a background process and writes its process number to the file LINGER
    // names.
    make_file(bin_ / "xdg-open",
              "#!/bin/sh\n"
              "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > '" +
                  record_ +
                  "'\n"
                  "echo noise; printf '%s' \"$LAUNCHER_ERROR\" >&2\n"
                  "if [ -n \"$LINGER\" ]; then sleep 1000 & echo $! > \"$LINGER\"; fi\n"
                  "if [ -n \"$LAUNCHER_SIGNAL\" ]; then kill -\"$LAUNCHER_SIGNAL\" $$; fi\n"
                  "exit \"${LAUNCHER_STATUS:-0}\"\n");
    chmod((bin_ / "xdg-open").c_str(), 0755);
    // The old PATH stays behind the fake's folder because the script still needs to find sleep.
    setenv("PATH", (bin_.path() + ":" + previous_path_).c_str(), 1);
    // Error output is set by default, so that a successful run also has something that must not
    // leak.
    setenv("LAUNCHER_ERROR", "complaint\n", 1);
  }
  // The environment belongs to the whole process, so a variable left set would change the
  // launcher's behaviour in later tests.
  void TearDown() override {
    setenv("PATH", previous_path_.c_str(), 1);
    for (const char* name : {"LINGER", "LAUNCHER_ERROR", "LAUNCHER_STATUS", "LAUNCHER_SIGNAL"}) {
      unsetenv(name);
    }
  }

  TempDir bin_;
  std::string record_;
  // A copy of the text, since the storage behind getenv may change once PATH is set anew.
  std::string previous_path_;
};

TEST_F(OpenFileTest, PassesThePathAsOneArgument) {
  // Only a leading dash changes the path: "./" goes in front so that the launcher cannot take it
  // for an option. The shell characters arrive untouched, which shows that no shell reads the
  // path, and the empty path still arrives as one empty argument.
  const struct {
    std::string path, argument;
  } rows[] = {
      {"/home/ann/my notes.txt", "/home/ann/my notes.txt"},
      {"/missing/file", "/missing/file"},
      {"-x", "./-x"},
      {"--help", "./--help"},
      {"", ""},
      {"a;rm -rf x $(echo) `id`", "a;rm -rf x $(echo) `id`"},
  };
  for (const auto& row : rows) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto result = open_file(row.path);
    // Text for the standard streams may still be on its way, so the capture ends only after they
    // have drained, within 60 seconds at most.
    ASSERT_TRUE(
        wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result.ok()) << error_text(result.error());
    // A launcher that exits with status 0 succeeded, whatever it wrote.
    EXPECT_EQ(result.value(), "Successfully opened file");
    // The terminator is built by count, as appending the literal "\0" would add nothing.
    EXPECT_EQ(read_file(record_), row.argument + std::string(1, '\0')) << row.path;
    EXPECT_EQ(output, "") << "the launcher's output must not reach ours";
    EXPECT_EQ(errors, "") << "the launcher's error output must not reach ours";
  }
}

TEST_F(OpenFileTest, ALinkToNothingIsRefusedWithItsTargetAndTheLauncherIsNotRun) {
  TempDir links;
  make_file(links / "present.txt", "x");
  // The third row points to the first link, which itself leads nowhere. The error still names the
  // direct target, the path of "to-missing", and not the end of the chain.
  const struct {
    std::string name, target;
    bool dangling;
  } rows[] = {
      {"to-missing", "/no/such/target", true},
      {"relative", "gone.txt", true},
      {"through-a-dangling-link", links / "to-missing", true},
      {"to-a-file", "present.txt", false},
      {"to-a-loop", "to-a-loop", false},  // ELOOP, not a missing target: the launcher decides
  };
  for (const auto& row : rows) {
    ASSERT_EQ(symlink(row.target.c_str(), (links / row.name).c_str()), 0) << row.name;
  }
  for (const auto& row : rows) {
    // Clears the record of the previous row, which would otherwise look like a run of the launcher
    // for this one.
    std::remove(record_.c_str());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto result = open_file(links / row.name);
    ASSERT_TRUE(
        wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    if (row.dangling) {
      ASSERT_FALSE(result.ok()) << row.name;
      EXPECT_EQ(error_text(result.error()),
                row.name + " is a link to " + row.target + ", which does not exist");
      EXPECT_EQ(read_file(record_), "") << row.name << ": the launcher ran";
    } else {
      ASSERT_TRUE(result.ok()) << row.name << ": " << error_text(result.error());
      EXPECT_EQ(read_file(record_), links / row.name + std::string(1, '\0'));
    }
  }
}

TEST_F(OpenFileTest, ANonZeroExitOrASignalIsAFailureWithTheFirstErrorLine) {
  // The first line of error output wins, with or without a line end, even when a signal ended the
  // launcher, as in the TERM row. When that line is empty, the status or signal number fills in: a
  // lone "\n" with status 1 gives "the launcher exited with status 1".
  const struct {
    const char* status;
    const char* signal;
    std::string error_output;
    std::string text;
  } rows[] = {
      {"2", nullptr, "xdg-open: file '/missing/file' does not exist\nsecond line\n",
       "Error opening file: xdg-open: file '/missing/file' does not exist"},
      {"4", nullptr, "", "Error opening file: the launcher exited with status 4"},
      {"1", nullptr, "\n", "Error opening file: the launcher exited with status 1"},
      {"3", nullptr, "no line end", "Error opening file: no line end"},
      {"0", "KILL", "", "Error opening file: the launcher was killed by signal 9"},
      {"0", "TERM", "stopping\n", "Error opening file: stopping"},
  };
  for (const auto& row : rows) {
    setenv("LAUNCHER_STATUS", row.status, 1);
    if (row.signal != nullptr) {
      setenv("LAUNCHER_SIGNAL", row.signal, 1);
    } else {
      // Unset, the script's test for a signal fails and it goes on to exit with the row's status.
      unsetenv("LAUNCHER_SIGNAL");
    }
    setenv("LAUNCHER_ERROR", row.error_output.c_str(), 1);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto result = open_file("/missing/file");
    ASSERT_TRUE(
        wait_for_standard_streams(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(result.ok()) << row.text;
    EXPECT_EQ(error_text(result.error()), row.text);
    EXPECT_EQ(output + errors, "") << "the launcher's output must not reach ours";
  }
}

TEST_F(OpenFileTest, KeepsOnlyTheStartOfAVeryLongErrorOutput) {
  // Far more than a pipe holds: the launcher must be read to its end, not left blocked.
  setenv("LAUNCHER_STATUS", "2", 1);
  // A Linux pipe holds 64 KiB by default, so 100000 bytes block a writer nobody reads. Without a
  // line end the flood is one single line, and the error text is its start, cut at
  // kLauncherLineBytes.
  const std::string flood(100000, 'e');  // an environment string holds at most 128 KiB
  setenv("LAUNCHER_ERROR", flood.c_str(), 1);
  auto result = open_file("/x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(error_text(result.error()),
            "Error opening file: " + flood.substr(0, kLauncherLineBytes));
}

TEST_F(OpenFileTest, ReturnsOnceTheLauncherExitsEvenIfWhatItStartedStaysOpen) {
  // The program a launcher starts inherits its output pipes and may run for hours.
  const std::string pid_file = bin_ / "lingering.pid";
  // The background sleep of 1000 seconds inherits the script's output, so waiting for the end of
  // that output would hang long after the script has exited.
  setenv("LINGER", pid_file.c_str(), 1);
  auto result = open_file("/tmp/x");
  const std::string pid = read_file(pid_file);
  // The sleeper is killed before the assertions, because a failed ASSERT returns at once and would
  // leave it running. An empty text is skipped, as stoi throws on it.
  if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), "Successfully opened file");
}

TEST_F(OpenFileTest, RefusesAPathHoldingANulByteAndStartsNothing) {
  // Cut at the NUL, the launcher would open /tmp/x instead.
  auto result = open_file(std::string("/tmp/x\0.txt", 10));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(error_text(result.error()), "Error opening file: Invalid argument (os error 22)");
  EXPECT_EQ(read_file(record_), "") << "the launcher ran";
}

TEST_F(OpenFileTest, FailsWhenNoLauncherIsOnThePath) {
  TempDir empty;
  // Replaces PATH entirely, which hides the fake as well as an xdg-open installed on the system.
  // TearDown restores it.
  setenv("PATH", empty.path().c_str(), 1);
  auto result = open_file("/tmp/x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(error_text(result.error()),
            "Error opening file: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tarnwick::testing
