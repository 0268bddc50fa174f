// Files dragged onto a window from another program, taken by the window instead of the web view.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace tarnwick::gtk {

/// Has `view` hand every "text/uri-list" dropped on it by another program to `dropped` (the
/// payload of the "files-dropped" event) instead of to its page, which never sees the paths;
/// drags that start in the page itself are left to it.
void take_file_drops(WebKitWebView* view, std::function<void(std::string payload)> dropped);

}  // namespace tarnwick::gtk
