#include "core/launcher.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/fixture_tree.hpp"

namespace tarnwick::testing {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Puts a fake launcher first on PATH for the life of the fixture.
class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_path_ = std::getenv("PATH");
    record_ = bin_ / "arguments";
    make_file(bin_ / "xdg-open",
              "#!/bin/sh\n"
              "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > '" +
                  record_ +
                  "'\n"
                  "echo noise; echo complaint >&2\n"
                  "if [ -n \"$LINGER\" ]; then sleep 1000 & echo $! > \"$LINGER\"; fi\n"
                  "exit 3\n");
    chmod((bin_ / "xdg-open").c_str(), 0755);
    setenv("PATH", (bin_.path() + ":" + previous_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", previous_path_.c_str(), 1);
    unsetenv("LINGER");
  }

  TempDir bin_;
  std::string record_;
  std::string previous_path_;
};

TEST_F(OpenFileTest, PassesThePathAsOneArgumentAndIgnoresTheExitStatus) {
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
    auto result = open_file(row.path);
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.ok()) << error_text(result.error());
    EXPECT_EQ(result.value(), "Successfully opened file");
    EXPECT_EQ(read_file(record_), row.argument + std::string(1, '\0')) << row.path;
    EXPECT_EQ(output, "") << "the launcher's output must not reach ours";
  }
}

TEST_F(OpenFileTest, ReturnsOnceTheLauncherExitsEvenIfWhatItStartedStaysOpen) {
  // The program a launcher starts inherits its output pipes and may run for hours.
  const std::string pid_file = bin_ / "lingering.pid";
  setenv("LINGER", pid_file.c_str(), 1);
  auto result = open_file("/tmp/x");
  const std::string pid = read_file(pid_file);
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
  setenv("PATH", empty.path().c_str(), 1);
  auto result = open_file("/tmp/x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(error_text(result.error()),
            "Error opening file: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tarnwick::testing
