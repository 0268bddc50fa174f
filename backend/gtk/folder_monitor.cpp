// Watching the shown folder with a GIO file monitor on the GTK thread, a burst of changes reported
// once.
#include "gtk/folder_monitor.hpp"

#include "core/directory.hpp"
#include "gtk/main_queue.hpp"
#include "util/os_error.hpp"
#include "util/standard_output.hpp"

namespace tarnwick::gtk {

GioFolderWatcher::~GioFolderWatcher() {
  stop();
}

void GioFolderWatcher::watch(std::string path) {
  // The watcher lives as long as its page's caller, which is kept for the whole process.
  main_queue().post([this, path = std::move(path)] { watch_here(path); });
}

void GioFolderWatcher::watch_here(const std::string& path) {
  if (monitor_ != nullptr && path == path_) return;
  stop();
  path_ = path;
  if (path.empty()) return;
  // GIO quietly waits for a folder it cannot watch to appear, and cannot take a path of
  // PATH_MAX bytes or more at all: the folder is opened here first, so that a folder that
  // cannot be watched says so, and a long path is watched through the descriptor.
  auto opened = open_directory_path(path);
  if (!opened.ok()) {
    write_error_line(watch_failure_line(path, os_error_text(opened.error())));
    return;
  }
  FileDescriptor held = std::move(opened).value();
  const std::string name = monitor_path(path, held.get());
  // Only a name through the descriptor needs it open; any other would keep a file system from
  // being unmounted while its folder is shown.
  if (name != path) folder_ = std::move(held);
  GFile* folder = g_file_new_for_path(name.c_str());
  GError* error = nullptr;
  monitor_ = g_file_monitor_directory(folder, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
  g_object_unref(folder);
  if (monitor_ == nullptr) {
    write_error_line(watch_failure_line(path, error != nullptr ? error->message : ""));
    if (error != nullptr) g_error_free(error);
    folder_.reset();
    return;
  }
  g_signal_connect(monitor_, "changed", G_CALLBACK(on_changed), this);
}

void GioFolderWatcher::stop() {
  if (burst_ != 0) g_source_remove(burst_);
  burst_ = 0;
  if (monitor_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(monitor_, this);
  g_file_monitor_cancel(monitor_);
  g_object_unref(monitor_);
  monitor_ = nullptr;
  folder_.reset();
}

void GioFolderWatcher::on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event,
                                  gpointer self_pointer) {
  // A listing shows names and kinds only: writes to a file and attribute changes leave it as
  // it is, so they cost no re-read of a folder that may hold 100,000 entries.
  switch (event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_UNMOUNTED:
      break;
    default:
      return;
  }
  auto* self = static_cast<GioFolderWatcher*>(self_pointer);
  if (self->burst_ == 0) self->burst_ = g_timeout_add(kCoalesceMs, on_burst_gathered, self);
}

gboolean GioFolderWatcher::on_burst_gathered(gpointer self_pointer) {
  auto* self = static_cast<GioFolderWatcher*>(self_pointer);
  self->burst_ = 0;
  self->changed_(self->path_);
  return G_SOURCE_REMOVE;
}

}  // namespace tarnwick::gtk
