// The desktop's file manager interface on the session bus: other programs ask it to show
// folders and items.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnwick::gtk {

/// How a request is to be shown.
enum class ShowKind {
  folder,      // a window on each path
  item,        // a window on each path's folder, the item focused
  properties,  // as item, and the item's Properties shown
};

/// Opens windows for a request that passed its checks, on the window's thread.
using ShowRequest = std::function<void(std::vector<std::string> paths, ShowKind kind,
                                       const std::string& startup_id)>;

/// Serves org.freedesktop.FileManager1 at /org/freedesktop/FileManager1 on `bus` and asks for
/// the name, taking it whenever it is or becomes free: ShowFolders (a window per folder),
/// ShowItems and ShowItemProperties (a window per folder, its first item named focused; for
/// ShowItemProperties, with that item's Properties shown). A
/// request naming anything but file:// addresses of this computer with UTF-8 paths, or too
/// many items or windows, is answered with org.freedesktop.DBus.Error.InvalidArgs and opens
/// nothing.
void offer_file_manager(GDBusConnection* bus, ShowRequest show);

}  // namespace tarnwick::gtk
