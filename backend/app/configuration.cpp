// The settings the program is built with, and the windows opened for the paths given on the command
// line.
#include "app/configuration.hpp"

namespace tarnwick {

ApplicationSettings compiled_settings(const AssetTable& assets) {
  ApplicationSettings settings;
  settings.windows.push_back(
      WindowDescription{"main", "index.html", "files", 800, 600, "open_root"});
  settings.assets = &assets;
  // The version and the application id come from the build (the top CMakeLists.txt).
  settings.product = ProductInfo{
      .name = std::string(kProductName),
      .version = TARNWICK_VERSION,
      .version_numbers = {TARNWICK_VERSION_NUMBERS},
      .authors = "you",
      .description = std::string(kDescription),
      .application_id = TARNWICK_APPLICATION_ID,
  };
  return settings;
}

void open_windows_at(ApplicationSettings& settings, const std::vector<std::string>& start_paths) {
  if (start_paths.empty() || settings.windows.empty()) return;
  const WindowDescription first = settings.windows.front();
  settings.windows.clear();
  for (std::size_t i = 0; i < start_paths.size(); ++i) {
    WindowDescription window = first;
    if (i > 0) window.label += "-" + std::to_string(i + 1);
    window.start_path = start_paths[i];
    settings.windows.push_back(std::move(window));
  }
}

}  // namespace tarnwick
