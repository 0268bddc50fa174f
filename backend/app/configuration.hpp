// The settings the program is built with (its name, its window, its page files), the automation
// switch, and the windows opened for the paths given on the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/application.hpp"

namespace tarnwick {

/// The program's name, as the desktop, its menu and its About dialog show it.
inline constexpr std::string_view kProductName = "tarnwick";

/// What the About dialog says the program is.
inline constexpr std::string_view kDescription = "A small, fast desktop file explorer";

/// The settings the program runs with, fixed when it is built: the one window "main" titled
/// "files" showing "index.html" at 800 by 600, whose page first lists the home directory
/// ("open_root"), the page files `assets`, and the product's own description with the
/// project's version and application id. The command handler is left for the caller to set.
ApplicationSettings compiled_settings(const AssetTable& assets);

/// On only in the automation build started with "--automation"; the release build has no such
/// switch. Each program is compiled with its own answer (see automation_switch.cpp).
Automation automation_requested(int argc, char** argv);

/// True for the automation build's "--automation" argument; never in the release build.
bool is_automation_switch(std::string_view argument);

/// The settings for one window per path in `start_paths` (labelled "main", "main-2", …), or
/// for the one window "main" at the home folder when there are none.
void open_windows_at(ApplicationSettings& settings, const std::vector<std::string>& start_paths);

}  // namespace tarnwick
