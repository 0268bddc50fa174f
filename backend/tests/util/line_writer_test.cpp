// The line writer against pipes whose reader is stuck, resumes, or is gone.
#include "util/line_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A pipe holding as little as the system allows, so that a stuck reader shows at once.
struct SmallPipe {
  SmallPipe() {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    read_end = ends[0];
    write_end = ends[1];
    fcntl(write_end, F_SETPIPE_SZ, 4096);
  }
  ~SmallPipe() {
    if (read_end >= 0) close(read_end);
    close(write_end);
  }
  // Reads until `text` holds `wanted`, or the writer's end is closed.
  std::string read_until(std::string_view wanted) {
    std::string text;
    char buffer[65536];
    while (text.find(wanted) == std::string::npos) {
      const ssize_t got = read(read_end, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }
  int read_end = -1;
  int write_end = -1;
};

std::string numbered_lines(int first, int count) {
  std::string lines;
  for (int i = first; i < first + count; ++i) lines += "line " + std::to_string(i) + "\n";
  return lines;
}

TEST(DroppedLinesLineTest, SaysHowManyAndWhere) {
  EXPECT_EQ(dropped_lines_line(1, "standard output"),
            "1 line dropped while standard output was not read\n");
  EXPECT_EQ(dropped_lines_line(25, "standard error"),
            "25 lines dropped while standard error was not read\n");
}

TEST(LineWriterTest, NeverWaitsForAStuckReaderAndCountsWhatItDrops) {
  SmallPipe pipe;
  LineWriter writer(pipe.write_end, 8192, "standard output");
  // Far more than the pipe and the queue hold, while nobody reads: every call returns.
  constexpr int kBlocks = 2000;
  constexpr int kLinesPerBlock = 10;
  for (int block = 0; block < kBlocks; ++block) {
    writer.write(numbered_lines(block * kLinesPerBlock, kLinesPerBlock));
  }
  const std::uint64_t dropped = writer.dropped_lines();
  EXPECT_GT(dropped, 0u);
  EXPECT_LT(dropped, std::uint64_t{kBlocks * kLinesPerBlock});

  // The reader resumes: what was queued comes out in order, then the count, once.
  const std::string count_line = dropped_lines_line(dropped, "standard output");
  const std::string text = pipe.read_until(count_line);
  ASSERT_TRUE(text.ends_with(count_line)) << text.substr(text.size() > 300 ? text.size() - 300 : 0);
  std::istringstream lines(text.substr(0, text.size() - count_line.size()));
  int expected = 0;
  for (std::string line; std::getline(lines, line); ++expected) {
    ASSERT_EQ(line, "line " + std::to_string(expected));
  }
  EXPECT_EQ(static_cast<std::uint64_t>(expected) + dropped,
            std::uint64_t{kBlocks * kLinesPerBlock});

  // Lines written after that go out as they are, with no count before them.
  writer.write("after\n");
  EXPECT_TRUE(writer.drain(Clock::now() + std::chrono::seconds(60)));
  EXPECT_EQ(pipe.read_until("after\n"), "after\n");
  EXPECT_EQ(writer.dropped_lines(), dropped);
}

TEST(LineWriterTest, PutsTheCountWhereTheLinesWentMissing) {
  SmallPipe pipe;
  LineWriter writer(pipe.write_end, 8192, "standard error");
  const std::string block = numbered_lines(0, 500);  // larger than the pipe holds
  writer.write(block);
  // The thread takes the first block and is stuck writing it; the queue fills, then drops.
  std::uint64_t dropped = 0;
  std::string queued;
  for (int round = 0; dropped == 0; ++round) {
    const std::string lines = "queued " + std::to_string(round) + "\n";
    writer.write(lines);
    dropped = writer.dropped_lines();
    if (dropped == 0) queued += lines;
  }
  // Once lines are taken again, newer lines follow the count of the missing ones.
  const std::string text = pipe.read_until("queued");
  writer.write("later\n");
  const std::string rest = text + pipe.read_until("later\n");
  const std::string expected_end = dropped_lines_line(dropped, "standard error") + "later\n";
  EXPECT_TRUE(rest.starts_with(block));
  ASSERT_TRUE(rest.ends_with(expected_end)) << rest.substr(block.size());
  // Everything queued before the drop came out, in order, before the count.
  EXPECT_EQ(rest.substr(block.size(), rest.size() - block.size() - expected_end.size()),
            queued.substr(0, rest.size() - block.size() - expected_end.size()));
  EXPECT_EQ(rest.size() - block.size() - expected_end.size(), queued.size());
}

TEST(LineWriterTest, FinishGivesUpOnAStuckReaderAndThenTakesNoLines) {
  SmallPipe pipe;
  LineWriter writer(pipe.write_end, 1 << 20, "standard output");
  writer.write(numbered_lines(0, 5000));
  // Nobody reads: finishing returns at its deadline, having written only part.
  EXPECT_FALSE(writer.finish(Clock::now() + std::chrono::milliseconds(50)));
  writer.write("too late\n");
  EXPECT_EQ(writer.dropped_lines(), 1u);
  // The reader comes back: the rest follows, the late line never does.
  const std::string text = pipe.read_until("line 4999\n");
  EXPECT_EQ(text, numbered_lines(0, 5000));
  EXPECT_TRUE(writer.finish(Clock::now() + std::chrono::seconds(60)));
}

TEST(LineWriterTest, AReaderThatIsGoneEndsTheWritingNotTheProcess) {
  SmallPipe pipe;
  LineWriter writer(pipe.write_end, 1 << 20, "standard output");
  close(pipe.read_end);
  pipe.read_end = -1;
  // Without a reader a write fails (EPIPE; the writer's thread takes no SIGPIPE).
  writer.write(numbered_lines(0, 3));
  EXPECT_TRUE(writer.drain(Clock::now() + std::chrono::seconds(60)));
  writer.write(numbered_lines(3, 2));
  EXPECT_EQ(writer.dropped_lines(), 5u);
}

TEST(LineWriterTest, TwoTargetsShareOneOrderAndEachGetsItsOwnLinesAndCount) {
  SmallPipe output;
  SmallPipe error;
  LineWriter writer({{output.write_end, "standard output"}, {error.write_end, "standard error"}},
                    8192);
  writer.write("out 1\n", 0);
  writer.write("err 1\n", 1);
  writer.write("out 2\n", 0);
  EXPECT_TRUE(writer.drain(Clock::now() + std::chrono::seconds(60)));
  EXPECT_EQ(output.read_until("out 2\n"), "out 1\nout 2\n");
  EXPECT_EQ(error.read_until("err 1\n"), "err 1\n");

  // Standard output's reader is stuck: both streams' lines wait behind it, then are dropped;
  // each count goes to its own stream once the reader is back.
  const std::string block = numbered_lines(0, 600);  // more than the pipe, less than the writer
  writer.write(block, 0);
  std::uint64_t error_lines = 0;
  while (writer.dropped_lines() == 0) {
    writer.write("err " + std::to_string(error_lines++) + "\n", 1);
  }
  const std::uint64_t dropped = writer.dropped_lines();
  EXPECT_EQ(output.read_until("line 599\n"), block);
  const std::string count = dropped_lines_line(dropped, "standard error");
  const std::string errors = error.read_until(count);
  EXPECT_TRUE(errors.ends_with(count))
      << errors.substr(errors.size() > 200 ? errors.size() - 200 : 0);
  EXPECT_TRUE(writer.drain(Clock::now() + std::chrono::seconds(60)));
}

}  // namespace
}  // namespace tarnwick::testing
