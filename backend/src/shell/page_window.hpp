#pragma once

#include <string>

namespace tarnwick {

/// A window's page as the bridge sees it; the platform layer supplies the real one.
class PageWindow {
 public:
  virtual ~PageWindow() = default;
  /// The window's unique label ("main").
  virtual const std::string& label() const = 0;
  /// Queues `script` for evaluation in the page, from any thread; queued scripts run on the
  /// window's thread in queue order. False when the window can no longer take scripts.
  virtual bool evaluate(std::string script) = 0;
};

}  // namespace tarnwick
