#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// How a window follows the desktop's colours; none means the system's appearance.
enum class Theme { light, dark };

/// The kind of title bar a window has.
enum class TitleBarStyle { visible, transparent, overlay };

/// One window and its web view.
struct WindowSpec {
  std::string label;
  std::string url;  // a path inside the page assets
  std::string title;
  double width = 0;
  double height = 0;
  std::optional<double> x, y;
  std::optional<double> min_width, min_height;
  std::optional<double> max_width, max_height;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool focus = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> user_agent;
  bool file_drop = true;
  std::optional<std::string> extra_browser_args;
};

/// Whether the page posts to the backend directly or through an isolation frame.
enum class BridgePattern { direct, isolated };

/// Data used only when the application bundle is made.
struct PackagingSpec {
  std::string identifier;
  std::vector<std::string> icons;  // relative to the backend's folder
};

/// The served pages' security settings.
struct SecuritySpec {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  bool freeze_prototype = false;
  bool csp_rewrite_off = false;
  std::vector<std::string> remote_ipc_access;  // origins allowed to send commands: none
  bool http_scheme = false;
};

/// The application's configuration, fixed when the program is built.
struct AppConfig {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::vector<WindowSpec> windows;
  PackagingSpec packaging;
  SecuritySpec security;
  BridgePattern pattern = BridgePattern::direct;
  bool shell_api_enabled = false;  // no built-in page operation is switched on by the record
  bool updater_active = false;
  bool tray = false;
  bool cli = false;
  bool private_api = false;
  std::vector<std::string> plugins;
  std::string dev_url;
  std::string dist_dir;
  bool global_api = false;
};

/// A parsed semantic version.
struct SemanticVersion {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build;
};

/// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; nothing when the text is not a version.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

/// What the package says of itself.
struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
};

/// The compiled-in configuration.
AppConfig app_config();

/// The compiled-in package information.
PackageInfo package_info();

/// The expression a target must match before the shell opens it with the system's handler.
inline constexpr std::string_view shell_open_pattern =
    R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

}  // namespace tarnwick
