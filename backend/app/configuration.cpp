#include "app/configuration.hpp"

namespace tarnwick {

ApplicationSettings compiled_settings(const AssetTable& assets) {
  ApplicationSettings settings;
  settings.windows.push_back(
      WindowDescription{"main", "index.html", "files", 800, 600, "open_root"});
  settings.assets = &assets;
  settings.product = ProductInfo{std::string(kProductName),
                                 std::string(kVersion),
                                 {0, 0, 0},
                                 "you",
                                 std::string(kDescription)};
  return settings;
}

}  // namespace tarnwick
