// The thread that writes the lines handed to a `LineWriter`: batching them, writing in bounded
// chunks, and counting the lines dropped when the descriptor is gone.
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
// The most bytes one write call is handed, so that a finish sees whether the reader moves.
constexpr std::size_t kChunkBytes = 64 * 1024;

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

LineWriter::LineWriter(std::vector<Target> targets, std::size_t capacity)
    : targets_(std::move(targets)),
      capacity_(capacity),
      uncounted_(targets_.size(), 0),
      gone_(targets_.size(), false) {
  // The thread takes no signal: they are for the threads that handle them, and a write to a
  // pipe without a reader then fails with EPIPE instead of ending the process.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

LineWriter::LineWriter(int descriptor, std::size_t capacity, std::string stream)
    : LineWriter(std::vector<Target>{{descriptor, std::move(stream)}}, capacity) {}

LineWriter::~LineWriter() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LineWriter::append(std::size_t target, std::string_view lines) {
  queue_.append(lines);
  segments_.push_back({target, queue_.size()});
}

void LineWriter::write(std::string_view lines, std::size_t target) {
  if (lines.empty() || target >= targets_.size()) return;
  {
    std::lock_guard lock(mutex_);
    if (!finishing_ && !gone_[target] && held_ + queue_.size() + lines.size() <= capacity_) {
      if (uncounted_[target] > 0) {
        append(target, dropped_lines_line(uncounted_[target], targets_[target].stream));
        uncounted_[target] = 0;
      }
      append(target, lines);
      work_.notify_one();
      return;
    }
  }
  // Dropped: counted without the lock, which the thread needs to get on.
  const std::uint64_t count = count_lines(lines);
  {
    std::lock_guard lock(mutex_);
    dropped_total_ += count;
    if (finishing_ || gone_[target]) return;
    uncounted_[target] += count;
  }
  // The thread may have emptied the queue meanwhile, and then waits for a reason to write.
  work_.notify_one();
}

bool LineWriter::any_uncounted() const {
  for (const std::uint64_t count : uncounted_) {
    if (count > 0) return true;
  }
  return false;
}

bool LineWriter::idle() const {
  return queue_.empty() && !writing_ && (!any_uncounted() || stopped_);
}

bool LineWriter::drain(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return written_.wait_until(lock, deadline, [this] { return idle() || stopped_; }) && idle();
}

bool LineWriter::finish(std::chrono::steady_clock::time_point deadline,
                        std::chrono::milliseconds stall) {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  work_.notify_all();
  std::unique_lock lock(mutex_);
  if (written_.wait_until(lock, deadline, [this] { return idle() || stopped_; }) && idle()) {
    return true;
  }
  // Out of time: no further block starts, and the one being written is finished while its
  // reader keeps taking bytes, so that the output ends between two blocks.
  abandoned_ = true;
  while (writing_ && !stopped_) {
    const std::uint64_t seen = progress_;
    if (!written_.wait_for(lock, stall,
                           [&] { return progress_ != seen || !writing_ || stopped_; })) {
      break;  // the reader is stuck
    }
  }
  return false;
}

std::uint64_t LineWriter::dropped_lines() const {
  std::lock_guard lock(mutex_);
  return dropped_total_;
}

void LineWriter::run() {
  std::string batch;
  std::vector<Segment> batch_segments;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      writing_ = false;
      held_ = 0;
      written_.notify_all();
      // Once the reader has taken everything queued, it hears what it missed.
      work_.wait(lock, [this] { return !queue_.empty() || any_uncounted() || finishing_; });
      if (abandoned_) {
        stopped_ = true;
        written_.notify_all();
        return;
      }
      if (queue_.empty()) {
        for (std::size_t target = 0; target < targets_.size(); ++target) {
          if (uncounted_[target] == 0) continue;
          append(target, dropped_lines_line(uncounted_[target], targets_[target].stream));
          uncounted_[target] = 0;
        }
      }
      if (queue_.empty()) {  // finishing, and nothing is left
        stopped_ = true;
        written_.notify_all();
        return;
      }
      batch.clear();
      batch.swap(queue_);
      batch_segments.clear();
      batch_segments.swap(segments_);
      writing_ = true;
      held_ = batch.size();
    }
    std::size_t begin = 0;
    for (const Segment& segment : batch_segments) {
      const std::string_view part = std::string_view(batch).substr(begin, segment.end - begin);
      begin = segment.end;
      {
        std::lock_guard lock(mutex_);
        if (abandoned_) break;
      }
      for (std::size_t done = 0; done < part.size();) {
        const std::string_view chunk = part.substr(done, kChunkBytes);
        std::size_t written = 0;
        const WriteEnd end = write_all(targets_[segment.target].descriptor, chunk, written);
        std::lock_guard lock(mutex_);
        ++progress_;
        written_.notify_all();
        if (end == WriteEnd::whole) {
          done += chunk.size();
          continue;
        }
        // Lost to a failing descriptor, not to a slow reader: counted, but no count line,
        // which would fail the same way.
        dropped_total_ += count_lines(part.substr(done + written));
        if (end == WriteEnd::gone) gone_[segment.target] = true;
        break;
      }
    }
    if (batch.capacity() > kKeptBufferBytes) std::string().swap(batch);
  }
}

}  // namespace tarnwick
