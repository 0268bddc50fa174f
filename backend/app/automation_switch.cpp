// Compiled into each program separately: TARNWICK_AUTOMATION_BUILD is the one compile-time
// switch between the release program and the one WebDriver may drive.
#include <string_view>

#include "app/configuration.hpp"

namespace tarnwick {

Automation automation_requested([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#if TARNWICK_AUTOMATION_BUILD
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") return Automation::on;
  }
#endif
  return Automation::off;
}

}  // namespace tarnwick
