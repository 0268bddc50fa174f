#pragma once

#include <regex>

#include "main/app_config.hpp"
#include "shell/asset_table.hpp"

namespace tarnwick {

/// What the entry point hands the window shell beside the command handler; assembled once
/// before the event loop starts and read-only afterwards. There is no window, application or
/// tray icon.
struct AppContext {
  AppConfig config;
  const AssetTable& assets;  // static data of the executable, shared for the process's life
  PackageInfo package;
  std::regex shell_open_pattern;  // targets the shell may open with the system's handler
};

/// Assembles the context from the compiled-in configuration and the page assets.
inline AppContext make_app_context(const AssetTable& assets) {
  return AppContext{app_config(), assets, package_info(),
                    std::regex(shell_open_pattern.begin(), shell_open_pattern.end())};
}

}  // namespace tarnwick
