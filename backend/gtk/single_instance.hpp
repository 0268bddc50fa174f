// One program per session: a later launch hands its folders to the program already running.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnwick::gtk {

/// What a launch found on the session bus.
struct Claim {
  /// True when the program already ran and this launch's paths went to it.
  bool handed_over = false;
  /// The session bus this process holds the program's name on; null without one.
  GDBusConnection* bus = nullptr;
};

/// With a session bus (DBUS_SESSION_BUS_ADDRESS set and reachable), takes `application_id` on
/// it. When another process holds it already, hands it `start_paths` (none: a window at home;
/// nothing at all for a `service` launch) and says handed_over. Otherwise later launches'
/// paths reach `open` on the window's thread (none: a window at home). Without a bus, or when
/// registering fails, the process runs on its own. Before GTK starts.
Claim claim_program(const std::string& application_id, const std::vector<std::string>& start_paths,
                    bool service, std::function<void(std::vector<std::string>)> open);

}  // namespace tarnwick::gtk
