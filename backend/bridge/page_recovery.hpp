// What follows the end of a page's web process: reload, or the stopped message.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// Why a page's web process ended without the program asking it to.
enum class PageEnd { crashed, exceeded_memory_limit };

/// What the window does once its page's web process has ended.
enum class Recovery {
  reload,        // loads the page again, from the start listing
  show_message,  // shows kPageStoppedMessage and a kReloadLabel button in place of the page
};

/// A page whose web process ends again this soon after its last end is not loaded again on its
/// own, so a page that cannot run does not start over and over.
inline constexpr std::chrono::seconds kRestartGuard{10};

/// What the window shows in place of a page that stopped twice within kRestartGuard.
inline constexpr std::string_view kPageStoppedMessage =
    "The page stopped working twice within ten seconds.";
/// The label of the button that loads the stopped page again.
inline constexpr std::string_view kReloadLabel = "Reload";

/// Decides, for one page, how each end of its web process is followed: by loading the page
/// again, unless the previous end was less than kRestartGuard before.
class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;

  /// The recovery after an end at `now`, which becomes the previous end.
  Recovery after_end(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_end_;
};

/// The one line written to standard error for an end, e.g. "the page's web process ended
/// (crashed); loading the page again".
std::string page_end_line(PageEnd end, Recovery recovery);

}  // namespace tarnwick
