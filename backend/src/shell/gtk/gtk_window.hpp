#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "main/app_config.hpp"
#include "shell/application.hpp"
#include "shell/gtk/gtk_page_window.hpp"

namespace tarnwick::gtk {

/// Creates the top-level window of `window_spec` around `page`'s web view, with the standard menu
/// bar when enabled; `on_destroyed` runs when the window is gone.
GtkWidget* create_window(const WindowSpec& window_spec, const std::shared_ptr<GtkPageWindow>& page,
                         StandardMenu menu, const PackageInfo& package,
                         std::function<void()> on_destroyed);

}  // namespace tarnwick::gtk
