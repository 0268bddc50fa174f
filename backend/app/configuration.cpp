#include "app/configuration.hpp"

namespace tarnwick {

ApplicationSettings compiled_settings(const AssetTable& assets) {
  ApplicationSettings settings;
  settings.windows.push_back(WindowDescription{"main", "index.html", "files", 800, 600});
  settings.assets = &assets;
  settings.product = ProductInfo{std::string(kProductName),  TARNWICK_VERSION,
                                 {TARNWICK_VERSION_NUMBERS}, "you",
                                 std::string(kDescription),  TARNWICK_APPLICATION_ID};
  return settings;
}

}  // namespace tarnwick
