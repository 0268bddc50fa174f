// What the window layer is told before it runs (`ApplicationSettings`), and `run_application`,
// which the window layer implements.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/asset_table.hpp"
#include "bridge/bridge.hpp"

namespace tarnwick {

/// Whether a WebDriver session may drive this run's window.
enum class Automation { off, on };

/// One window and the page it shows.
struct WindowDescription {
  std::string label;      // unique among the windows ("main")
  std::string page_path;  // the page inside the assets ("index.html")
  std::string title;
  int width = 0;  // of the page, in logical pixels
  int height = 0;
  // The command the page calls first, without arguments, or nothing: it is sent as soon as the
  // document starts, and the page's own first call of it is answered with its answer.
  std::string first_call;
  // The absolute path the window's first listing of the start folder shows; empty: home.
  std::string start_path;
};

/// What the program says about itself: in its About dialog, and to a WebDriver session.
struct ProductInfo {
  std::string name;
  std::string version;                      // as the About dialog shows it ("0.0.0")
  std::array<unsigned, 3> version_numbers;  // the same version as WebDriver reads it
  std::string authors;
  std::string description;
  std::string application_id;  // reverse-DNS, as the desktop entry and the icons are named
};

/// Everything the window layer is told before it runs.
struct ApplicationSettings {
  std::vector<WindowDescription> windows;
  const AssetTable* assets = nullptr;  // static data of the executable, kept for the process
  std::string page_runtime;  // the built page runtime, put into every page before its scripts
  ProductInfo product;
  CommandHandler command_handler;  // the one handler of every command message
  // Started by the session bus to answer a request: no window opens until one is asked for.
  bool service = false;
};

/// Why the application could not be built or started.
struct RunError {
  std::string description;
};

/// Builds the application from `settings`, opens its windows and runs the event loop on the
/// calling (main) thread; the process ends with status 0, its pending output written, when the
/// last window closes or on SIGTERM, SIGINT or SIGHUP. With a session bus where the program
/// already runs, hands the windows' start paths to it instead and ends with status 0; where it
/// does not, later launches' windows and the desktop's requests to show folders open in this
/// process. Returns only when the application cannot be built or started. The window layer
/// implements it.
RunError run_application(ApplicationSettings settings, Automation automation);

/// The start of the line written to standard error when running fails.
inline constexpr std::string_view kRunFailedMessage = "failed to run the application";

}  // namespace tarnwick
