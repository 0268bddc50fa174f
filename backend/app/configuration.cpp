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

}  // namespace tarnwick
