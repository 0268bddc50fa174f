/*
 * Builds the program's configuration and package data in code, and parses version text. The parser
 * takes the build part off first, then the pre-release part, and reads the rest as three dotted
 * numbers; the package data gets its own version through it.
 */
#include "main/app_config.hpp"

#include <charconv>

namespace tarnwick {

namespace {

std::optional<unsigned long long> parse_number(std::string_view text) {
  // A lone "0" passes but "01" does not, as semantic versions forbid leading zeros.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  unsigned long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Requiring the whole text to be consumed refuses "12a"; a number too large for the type arrives
  // here as an error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

bool is_identifier_list(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                         (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
    // Reading one character ahead stays in range because the text is known not to end in a dot.
    if (!allowed || (c == '.' && text[i + 1] == '.')) return false;
  }
  return true;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // The build part may itself hold a dash, so it must go first: "1.2.3+a-b" has no pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!is_identifier_list(version.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!is_identifier_list(version.pre_release)) return std::nullopt;
    text = text.substr(0, dash);
  }
  unsigned long long* parts[] = {&version.major, &version.minor, &version.patch};
  for (int i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    const auto number = parse_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[i] = *number;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return version;
}

AppConfig app_config() {
  AppConfig config;
  config.product_name = "tarnwick";
  config.version = "0.0.0";

  WindowSpec window;
  window.label = "main";
  window.url = "index.html";
  window.title = "files";
  window.width = 800.0;
  window.height = 600.0;
  config.windows.push_back(window);

  config.packaging.identifier = "org.tarnwick.files";
  config.packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                            "icons/icon.icns", "icons/icon.ico"};
  config.dev_url = "http://localhost:1420";
  config.dist_dir = "../dist";
  return config;
}

PackageInfo package_info() {
  // The parse result is used unchecked, so this literal must remain a valid version.
  return PackageInfo{"tarnwick", *parse_semantic_version("0.0.0"), "you",
                     "A small, fast desktop file explorer"};
}

}  // namespace tarnwick
