// Compiled into each program separately: TARNWICK_AUTOMATION_BUILD is the one compile-time
// switch between the release program and the one WebDriver may drive.
#include <string_view>

#include "app/configuration.hpp"

namespace tarnwick {

bool is_automation_switch([[maybe_unused]] std::string_view argument) {
#if TARNWICK_AUTOMATION_BUILD
  return argument == "--automation";
#else
  return false;
#endif
}

Automation automation_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (is_automation_switch(argv[i])) return Automation::on;
  }
  return Automation::off;
}

}  // namespace tarnwick
