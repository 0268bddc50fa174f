// The system's places through GLib and GIO: the one PlacesSource of the program, which also
// tells when the places change.
#pragma once

#include <functional>

#include "bridge/places.hpp"

namespace tarnwick::gtk {

/// Home and the user folders from GLib, the volumes and mounts from GIO's volume monitor, the
/// bookmarks file below the user's configuration folder; calls `changed` on the window's
/// thread when the bookmarks file, the volumes and mounts, or the home trash's files change.
/// Made and used on the window's thread only.
class GioPlacesMonitor : public PlacesSource {
 public:
  explicit GioPlacesMonitor(std::function<void()> changed);
  ~GioPlacesMonitor() override;
  GioPlacesMonitor(const GioPlacesMonitor&) = delete;
  GioPlacesMonitor& operator=(const GioPlacesMonitor&) = delete;

  SystemPlaces system_places() override;
  std::string bookmarks_file() override;
  void act_on_volume(VolumeAction action, const std::string& id,
                     std::function<void(std::optional<std::string>)> done) override;

  /// Tells the monitor a change happened (a signal of GIO).
  void notify();

 private:
  struct Watches;
  std::function<void()> changed_;
  Watches* watches_;
};

}  // namespace tarnwick::gtk
