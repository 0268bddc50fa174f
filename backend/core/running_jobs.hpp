// The copy and move jobs that run, by the page that started each and the identifier it gave,
// so that the page can cancel a job or answer its conflict question.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/copy_job.hpp"

namespace tarnwick {

/// One running job's controls: its cancel flag and the answer to the question it waits on.
class JobControl {
 public:
  /// Set by cancel(); the job watches it.
  const std::atomic<bool>& cancel_flag() const { return cancelled_; }
  /// Cancels the job and wakes it if it waits for an answer.
  void cancel();
  /// Hands the job the answer to its question; an answer nobody waits for is kept for the
  /// next question.
  void answer(ConflictAnswer answer);
  /// Waits until an answer or a cancel comes; a cancel gives "skip".
  ConflictAnswer wait_for_answer();

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex lock_;
  std::condition_variable answered_;
  std::optional<ConflictAnswer> answer_;
};

/// Every running job of the process, by its page (any pointer unique to the page) and id.
class RunningJobs {
 public:
  /// Registers job `id` of `page`; nothing when that page already runs a job of that id.
  std::shared_ptr<JobControl> add(const void* page, std::string id);
  /// The job `id` of `page`, if it runs.
  std::shared_ptr<JobControl> find(const void* page, std::string_view id) const;
  /// Forgets the job whose controls are `control`, once it has ended.
  void remove(const std::shared_ptr<JobControl>& control);

 private:
  struct Entry {
    const void* page;
    std::string id;
    std::shared_ptr<JobControl> control;
  };
  mutable std::mutex lock_;
  std::vector<Entry> entries_;
};

/// The process's one registry of running jobs.
RunningJobs& running_jobs();

}  // namespace tarnwick
