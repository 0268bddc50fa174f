// Lines written to a descriptor by a thread of its own, so that nobody who hands over lines
// ever waits for the descriptor's reader.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarnwick {

/// Writes whole lines to one or more descriptors from its own thread, in the order they were
/// handed over. `write` only queues: when the writer already holds `capacity` bytes (the reader
/// is stuck or far behind) the lines are dropped and counted, and once the queue has been
/// written out the count goes out as one line of its own, to the same descriptor, where the
/// lines were missing. The lock the callers share is never held while the thread writes.
class LineWriter {
 public:
  /// One place lines go: a descriptor (not owned: it stays open), and the name the count line
  /// gives it ("standard output").
  struct Target {
    int descriptor;
    std::string stream;
  };

  /// Starts the thread that writes to `targets`, which share the capacity and keep one order.
  LineWriter(std::vector<Target> targets, std::size_t capacity);
  /// A writer with one target.
  LineWriter(int descriptor, std::size_t capacity, std::string stream);
  /// Stops taking lines and waits for the thread to write what it holds: the readers must read
  /// on, or be gone, for this to return.
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  /// Lets the thread run on its own for the life of the process, for a writer that is never
  /// destroyed: nothing waits for it, and a thread that ends at exit is not left unjoined.
  void keep_for_the_process() { thread_.detach(); }
  LineWriter& operator=(const LineWriter&) = delete;

  /// Queues `lines`, whole lines each ending in a newline, for target number `target`, or
  /// drops and counts them when the writer is full or finished. Never waits for a descriptor.
  void write(std::string_view lines, std::size_t target = 0);

  /// Takes no more lines, and waits until what was queued (and a count of dropped lines) is
  /// written, or until `deadline`; true when everything was written. After the deadline no
  /// further block (what one `write` call handed over) starts, and the one being written is
  /// waited for as long as its reader takes some of it within every `stall`.
  bool finish(std::chrono::steady_clock::time_point deadline,
              std::chrono::milliseconds stall = std::chrono::milliseconds(500));

  /// Waits until what was queued so far is written, or until `deadline`, while still taking
  /// lines; true when the queue was written out.
  bool drain(std::chrono::steady_clock::time_point deadline);

  /// The lines dropped so far, counted or not yet.
  std::uint64_t dropped_lines() const;

 private:
  // One `write` call's lines: queue_ up to `end`, from the previous segment's end, for target
  // number `target`.
  struct Segment {
    std::size_t target;
    std::size_t end;
  };

  void run();
  void append(std::size_t target, std::string_view lines);  // with mutex_ held
  bool idle() const;                                        // with mutex_ held
  bool any_uncounted() const;                               // with mutex_ held

  const std::vector<Target> targets_;
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable work_;     // lines queued, a count to write, or finishing
  std::condition_variable written_;  // the thread is idle again
  std::string queue_;                // whole lines, oldest first
  std::vector<Segment> segments_;
  std::vector<std::uint64_t> uncounted_;  // per target: dropped since its last count line
  std::vector<bool> gone_;                // per target: its descriptor takes nothing any more
  std::uint64_t dropped_total_ = 0;
  bool writing_ = false;  // the thread holds a batch it took from the queue
  std::size_t held_ = 0;  // the bytes of that batch, which count against the capacity
  bool finishing_ = false;
  bool abandoned_ = false;      // finishing is out of time: no further block starts
  std::uint64_t progress_ = 0;  // chunks the thread has written
  bool stopped_ = false;        // the thread has ended
  std::thread thread_;
};

/// The line that says `count` lines meant for `stream` were dropped, with its newline:
/// "N lines dropped while standard output was not read" ("1 line ..." for one).
std::string dropped_lines_line(std::uint64_t count, std::string_view stream);

}  // namespace tarnwick
