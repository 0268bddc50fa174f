// The copy and move jobs that run, by page and identifier, with the cancel and the conflict answer
// each one waits for.
#include "core/running_jobs.hpp"

#include <algorithm>

namespace tarnwick {

// Lets other threads steer a job: add() registers its controls, find() returns them by page and id
// for cancel() or answer(), and remove() drops the entry. The controls are shared, so a pointer
// from find() outlives the entry.
void JobControl::cancel() {
  {
    // Changing the flag under the lock keeps a waiter from testing it just before the change and
    // then sleeping through the notification.
    std::lock_guard guard(lock_);
    cancelled_.store(true);
  }
  answered_.notify_all();
}

void JobControl::answer(ConflictAnswer answer) {
  {
    std::lock_guard guard(lock_);
    answer_ = answer;
  }
  answered_.notify_all();
}

ConflictAnswer JobControl::wait_for_answer() {
  std::unique_lock guard(lock_);
  answered_.wait(guard, [&] { return answer_.has_value() || cancelled_.load(); });
  // A cancel wins even when an answer is there too.
  if (cancelled_.load()) return {};
  // Emptying the slot makes one answer serve one question.
  return *std::exchange(answer_, std::nullopt);
}

std::shared_ptr<JobControl> RunningJobs::add(const void* page, std::string id) {
  std::lock_guard guard(lock_);
  // Check and insertion share one lock, so two calls cannot both register the same id.
  for (const Entry& entry : entries_) {
    if (entry.page == page && entry.id == id) return nullptr;
  }
  auto control = std::make_shared<JobControl>();
  entries_.push_back({page, std::move(id), control});
  return control;
}

std::shared_ptr<JobControl> RunningJobs::find(const void* page, std::string_view id) const {
  std::lock_guard guard(lock_);
  for (const Entry& entry : entries_) {
    if (entry.page == page && entry.id == id) return entry.control;
  }
  return nullptr;
}

void RunningJobs::remove(const std::shared_ptr<JobControl>& control) {
  std::lock_guard guard(lock_);
  std::erase_if(entries_, [&](const Entry& entry) { return entry.control == control; });
}

RunningJobs& running_jobs() {
  static RunningJobs jobs;
  return jobs;
}

}  // namespace tarnwick
