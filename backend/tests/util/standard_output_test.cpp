// Tests of standard output and error: the escaping of each line, and an exit that cuts no block of
// lines and ends even when nobody reads either stream.
#include "util/standard_output.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::testing {
namespace {

TEST(EscapedLineTest, EscapesControlCharactersAndBackslashesOnly) {
  const struct {
    std::string text;
    std::string line;
  } rows[] = {
      {"/home/ann/notes.txt", "/home/ann/notes.txt\n"},
      {"", "\n"},
      {"/tmp/x\n", "/tmp/x\\n\n"},
      {"/tmp/z\nDone searching", "/tmp/z\\nDone searching\n"},
      {"a\rb\tc", "a\\rb\\tc\n"},
      {std::string("nul\0here", 8), "nul\\x00here\n"},
      {"\x01\x1b[31m\x1f", "\\x01\\x1b[31m\\x1f\n"},
      {"del\x7f", "del\\x7f\n"},
      {"back\\slash", "back\\\\slash\n"},
      {"\\n is no line break", "\\\\n is no line break\n"},
      // Not control characters: a space, "~", bytes from 0x80 up and U+0085 (NEL) are kept.
      {" ~\x80\xff \xc2\x85 \xe2\x80\xa8", " ~\x80\xff \xc2\x85 \xe2\x80\xa8\n"},
      // Long paths are scanned eight bytes at a time: escapes in any place of a word, or in
      // the bytes after the last whole word, and words of bytes from 0x80 up kept whole.
      {"/home/ann/a-long-name\\in/the/middle", "/home/ann/a-long-name\\\\in/the/middle\n"},
      {"/home/ann/seventeen\x1f", "/home/ann/seventeen\\x1f\n"},
      {"/home/ann/docs/x\x7f", "/home/ann/docs/x\\x7f\n"},
      {"\xff\xfe\xe2\x80\xa8\xc3\xa9\x80\x81/\t/\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9/x",
       "\xff\xfe\xe2\x80\xa8\xc3\xa9\x80\x81/\\t/\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9/x\n"},
  };
  for (const auto& row : rows) {
    std::string lines = "before\n";
    append_escaped_line(lines, row.text);
    EXPECT_EQ(lines, "before\n" + row.line) << row.text;
  }
}

TEST(FlushAndExitTest, EndsWithStatusZeroAndCutsNoBlockOfLines) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  std::fflush(stdout);  // what is buffered now is not the child's to write
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(output[0]);
    dup2(output[1], STDOUT_FILENO);
    // Two writers keep writing blocks far larger than a pipe holds while the process ends.
    static std::atomic<int> blocks = 0;
    for (int writer = 0; writer < 2; ++writer) {
      std::thread([writer] {
        std::string block;
        for (int line = 0; line < 20000; ++line) {
          block += "writer " + std::to_string(writer) + " line " + std::to_string(line) + "\n";
        }
        for (;;) {
          write_output_lines(block);
          ++blocks;
        }
      }).detach();
    }
    // Some blocks written, and the writers well into the next ones.
    while (blocks.load() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    flush_and_exit(0);
  }
  close(output[1]);
  std::string written;
  char buffer[65536];
  for (ssize_t read_bytes; (read_bytes = read(output[0], buffer, sizeof buffer)) != 0;) {
    if (read_bytes > 0) written.append(buffer, static_cast<std::size_t>(read_bytes));
  }
  close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ASSERT_FALSE(written.empty());
  ASSERT_EQ(written.back(), '\n');
  // Every block is whole: each writer's lines run from 0 to 19999 without a gap. Blocks the
  // reader was too slow for are dropped whole, and a line says how many lines went missing.
  std::istringstream lines(written);
  int expected[2] = {0, 0};
  const std::regex count_line("[0-9]+ lines? dropped while standard output was not read");
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, count_line)) {
      EXPECT_EQ(expected[0], 0);
      EXPECT_EQ(expected[1], 0);
      continue;
    }
    const int writer = line[7] - '0';
    ASSERT_TRUE(line.starts_with("writer ") && (writer == 0 || writer == 1)) << line;
    ASSERT_EQ(line,
              "writer " + std::to_string(writer) + " line " + std::to_string(expected[writer]));
    expected[writer] = (expected[writer] + 1) % 20000;
  }
  EXPECT_EQ(expected[0], 0);
  EXPECT_EQ(expected[1], 0);
}

// Waits for `child` to end, at most `patience` (a generous bound, so that a child that hangs
// fails the test instead of holding it); kills it when it does not end.
std::optional<int> wait_for_child(pid_t child, std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return std::nullopt;
}

TEST(FlushAndExitTest, EndsWithStatusZeroWhenNobodyReadsEitherStream) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Standard output and standard error lead into one pipe that is never read.
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    const std::string block(64 * 1024 - 1, 'x');
    std::atomic<bool> writing = true;
    std::thread writer([&] {
      while (writing.load()) {
        write_output_lines(block + "\n");
        write_error_line("an error");
      }
    });
    // The pipe is full and the writers are dropping lines.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    flush_and_exit(0);
  }
  const auto status = wait_for_child(child, std::chrono::seconds(60));
  close(output[0]);
  close(output[1]);
  ASSERT_TRUE(status.has_value()) << "the child did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace tarnwick::testing
