// `GioFolderWatcher`, which watches the shown folder with a GIO file monitor and reports a burst of
// changes once.
#pragma once

#include <gio/gio.h>

#include <string>

#include "bridge/folder_watch.hpp"
#include "util/file_descriptor.hpp"

namespace tarnwick::gtk {

/// Watches the shown folder with a GIO file monitor; a burst of changes is reported once,
/// `kCoalesceMs` after its first change.
class GioFolderWatcher final : public FolderWatcher {
 public:
  /// How long a burst of changes is gathered before it is reported.
  static constexpr guint kCoalesceMs = 150;

  explicit GioFolderWatcher(FolderChanged changed) : changed_(std::move(changed)) {}
  ~GioFolderWatcher() override;
  GioFolderWatcher(const GioFolderWatcher&) = delete;
  GioFolderWatcher& operator=(const GioFolderWatcher&) = delete;

  /// Carries the request to the GTK thread, where the monitor lives and reports.
  void watch(std::string path) override;

 private:
  void watch_here(const std::string& path);
  void stop();
  static void on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self);
  static gboolean on_burst_gathered(gpointer self);

  FolderChanged changed_;
  std::string path_;
  GFileMonitor* monitor_ = nullptr;
  FileDescriptor folder_;  // the watched folder while the monitor names it through this descriptor
  guint burst_ = 0;        // the pending report's timeout source, 0 when none
};

}  // namespace tarnwick::gtk
