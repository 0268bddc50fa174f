// The program's standard output and standard error: escaping each line, the writer threads behind
// the two streams, and flushing them before the process ends.
#include "util/standard_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "util/line_writer.hpp"

namespace tarnwick {

namespace {

bool needs_escape(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == '\\';
}

// Whether any of the eight bytes at `bytes` needs escaping: one below 0x20, 0x7F or "\\".
bool word_needs_escape(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const auto has_zero = [](std::uint64_t value) { return (value - kOnes) & ~value & kHigh; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;
  return (below_space | has_zero(word ^ (kOnes * 0x7F)) | has_zero(word ^ (kOnes * '\\'))) != 0;
}

// Whether descriptors `a` and `b` lead to the same file, pipe or terminal.
bool same_destination(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The writer of the two streams, and each one's target number in it. When both lead to the
// same place (`2>&1`, one terminal) one thread writes both, so that their lines keep the order
// they were written in and never mix; otherwise each has a writer of its own, so that a stuck
// reader of one never holds up the other. They live as long as the process: a thread may
// write until the very end.
struct StandardStreams {
  LineWriter* output;
  LineWriter* error;
  std::size_t error_target;
};

void finish_at_exit();

StandardStreams& standard_streams() {
  static StandardStreams streams = [] {
    const LineWriter::Target output{STDOUT_FILENO, "standard output"};
    const LineWriter::Target error{STDERR_FILENO, "standard error"};
    StandardStreams made{};
    if (same_destination(STDOUT_FILENO, STDERR_FILENO)) {
      made.output = made.error = new LineWriter({output, error}, kStandardStreamCapacity);
      made.error_target = 1;
    } else {
      made.output = new LineWriter({output}, kStandardStreamCapacity);
      made.error = new LineWriter({error}, kStandardStreamCapacity);
      made.error_target = 0;
    }
    // They live as long as the process; their threads are never joined.
    made.output->keep_for_the_process();
    if (made.error != made.output) made.error->keep_for_the_process();
    std::atexit(finish_at_exit);
    return made;
  }();
  return streams;
}

// Waits, within kExitPatience in all, for other writers of stdio (GLib's messages) and for both
// streams' writers; the stdio flush runs on a thread of its own because it may block for good.
void finish_standard_streams() {
  const auto deadline = std::chrono::steady_clock::now() + kExitPatience;
  struct Flush {
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
  };
  auto flush = std::make_shared<Flush>();
  try {
    std::thread([flush] {
      std::fflush(stdout);
      std::fflush(stderr);
      std::lock_guard lock(flush->mutex);
      flush->done = true;
      flush->done_signal.notify_all();
    }).detach();
    std::unique_lock lock(flush->mutex);
    flush->done_signal.wait_until(lock, deadline, [&] { return flush->done; });
  } catch (const std::system_error&) {
    // No thread to flush with: stdio's buffers are left as they are.
  }
  StandardStreams& streams = standard_streams();
  streams.output->finish(deadline, kExitPatience);
  if (streams.error != streams.output) streams.error->finish(deadline, kExitPatience);
}

void finish_at_exit() {
  finish_standard_streams();
}

std::string escaped_line(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  append_escaped_line(line, text);
  return line;
}

}  // namespace

void open_missing_standard_streams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one: the ones below it are open by now.
    const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
}

void write_output_line(std::string_view text) {
  standard_streams().output->write(escaped_line(text));
}

void write_error_line(std::string_view text) {
  StandardStreams& streams = standard_streams();
  streams.error->write(escaped_line(text), streams.error_target);
}

bool wait_for_standard_streams(std::chrono::steady_clock::time_point deadline) {
  StandardStreams& streams = standard_streams();
  const bool output = streams.output->drain(deadline);
  return (streams.error == streams.output || streams.error->drain(deadline)) && output;
}

void write_output_lines(std::string_view lines) {
  standard_streams().output->write(lines);
}

void append_escaped_line(std::string& lines, std::string_view text) {
  std::size_t plain = 0;  // text[plain, i) is still to be appended as it is
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Paths seldom hold anything to escape: eight bytes at a time while none of them does.
    while (i + 8 <= text.size() && !word_needs_escape(text.data() + i)) i += 8;
    if (i >= text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needs_escape(byte)) continue;
    lines.append(text, plain, i - plain);
    plain = i + 1;
    switch (byte) {
      case '\n':
        lines += "\\n";
        break;
      case '\r':
        lines += "\\r";
        break;
      case '\t':
        lines += "\\t";
        break;
      case '\\':
        lines += "\\\\";
        break;
      default:
        constexpr char kDigits[] = "0123456789abcdef";
        lines += "\\x";
        lines += kDigits[byte >> 4];
        lines += kDigits[byte & 0xF];
    }
  }
  lines.append(text, plain);
  lines += '\n';
}

void flush_and_exit(int status) {
  finish_standard_streams();
  std::_Exit(status);
}

}  // namespace tarnwick
