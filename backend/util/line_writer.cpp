#include "util/line_writer.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tarnwick {

namespace {

// A batch buffer that grew this large while the reader was behind is given back afterwards.
constexpr std::size_t kKeptBufferBytes = 256 * 1024;

std::uint64_t count_lines(std::string_view text) {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

enum class WriteEnd { whole, failed, gone };

// Writes all of `bytes`, however many calls that takes; stops at the first error. "gone": the
// descriptor will never take bytes again (no reader, or no descriptor).
WriteEnd write_all(int descriptor, std::string_view bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (result > 0) {
      written += static_cast<std::size_t>(result);
    } else if (result < 0 && errno == EINTR) {
      continue;
    } else {
      return result < 0 && (errno == EPIPE || errno == EBADF) ? WriteEnd::gone : WriteEnd::failed;
    }
  }
  return WriteEnd::whole;
}

}  // namespace

std::string dropped_lines_line(std::uint64_t count, std::string_view stream) {
  return std::to_string(count) + (count == 1 ? " line" : " lines") + " dropped while " +
         std::string(stream) + " was not read\n";
}

LineWriter::LineWriter(int descriptor, std::size_t capacity, std::string stream)
    : descriptor_(descriptor), capacity_(capacity), stream_(std::move(stream)) {
  // The thread takes no signal: they are for the threads that handle them, and a write to a
  // pipe without a reader then fails with EPIPE instead of ending the process.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

LineWriter::~LineWriter() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  work_.notify_all();
  thread_.join();
}

void LineWriter::write(std::string_view lines) {
  if (lines.empty()) return;
  {
    std::lock_guard lock(mutex_);
    if (!finishing_ && !stopped_ && held_ + queue_.size() + lines.size() <= capacity_) {
      if (uncounted_ > 0) {
        queue_ += dropped_lines_line(uncounted_, stream_);
        uncounted_ = 0;
      }
      queue_.append(lines);
      work_.notify_one();
      return;
    }
  }
  // Dropped: counted without the lock, which the thread needs to get on.
  const std::uint64_t count = count_lines(lines);
  {
    std::lock_guard lock(mutex_);
    dropped_total_ += count;
    if (finishing_ || stopped_) return;
    uncounted_ += count;
  }
  // The thread may have emptied the queue meanwhile, and then waits for a reason to write.
  work_.notify_one();
}

bool LineWriter::idle() const {
  return queue_.empty() && !writing_ && (uncounted_ == 0 || stopped_);
}

bool LineWriter::drain(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return written_.wait_until(lock, deadline, [this] { return idle() || stopped_; }) && idle();
}

bool LineWriter::finish(std::chrono::steady_clock::time_point deadline) {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  work_.notify_all();
  return drain(deadline);
}

std::uint64_t LineWriter::dropped_lines() const {
  std::lock_guard lock(mutex_);
  return dropped_total_;
}

void LineWriter::run() {
  std::string batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      writing_ = false;
      held_ = 0;
      written_.notify_all();
      // Once the reader has taken everything queued, it hears what it missed.
      work_.wait(lock, [this] { return !queue_.empty() || uncounted_ > 0 || finishing_; });
      if (queue_.empty() && uncounted_ > 0) {
        queue_ = dropped_lines_line(uncounted_, stream_);
        uncounted_ = 0;
      }
      if (queue_.empty()) {  // finishing, and nothing is left
        stopped_ = true;
        written_.notify_all();
        return;
      }
      batch.clear();
      batch.swap(queue_);
      writing_ = true;
      held_ = batch.size();
    }
    std::size_t written = 0;
    const WriteEnd end = write_all(descriptor_, batch, written);
    if (end != WriteEnd::whole) {
      // Lost to a failing descriptor, not to a slow reader: counted, but no count line, which
      // would fail the same way.
      const std::uint64_t lost = count_lines(std::string_view(batch).substr(written));
      std::lock_guard lock(mutex_);
      dropped_total_ += lost;
      if (end == WriteEnd::gone) {
        dropped_total_ += count_lines(queue_) + uncounted_;
        queue_.clear();
        uncounted_ = 0;
        stopped_ = true;
        writing_ = false;
        held_ = 0;
        written_.notify_all();
        return;
      }
    }
    if (batch.capacity() > kKeptBufferBytes) std::string().swap(batch);
  }
}

}  // namespace tarnwick
