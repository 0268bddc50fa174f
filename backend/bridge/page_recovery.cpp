// What follows the end of a page's web process: reload, or the stopped message.
#include "bridge/page_recovery.hpp"

namespace tarnwick {

Recovery PageRecovery::after_end(Clock::time_point now) {
  const bool again_soon = last_end_ && now - *last_end_ < kRestartGuard;
  last_end_ = now;
  return again_soon ? Recovery::show_message : Recovery::reload;
}

std::string page_end_line(PageEnd end, Recovery recovery) {
  const std::string_view reason = end == PageEnd::crashed ? "crashed" : "exceeded its memory limit";
  const std::string_view consequence =
      recovery == Recovery::reload
          ? "; loading the page again"
          : " again within ten seconds; showing a Reload button instead of the page";
  return "the page's web process ended (" + std::string(reason) + ")" + std::string(consequence);
}

}  // namespace tarnwick
