#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "main/app_config.hpp"

namespace tarnwick::gtk {

/// The standard menu bar: an application submenu titled with the product name (About, Quit
/// with Ctrl+Q) and an Edit submenu whose items act on the web view's page.
GtkWidget* standard_menu_bar(GtkWindow* window, WebKitWebView* view, const PackageInfo& package);

}  // namespace tarnwick::gtk
