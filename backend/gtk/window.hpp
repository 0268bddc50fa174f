#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "bridge/application.hpp"
#include "gtk/web_view_page.hpp"

namespace tarnwick::gtk {

/// Makes every window of the program dark before anything is drawn: the theme's dark variant,
/// and window backgrounds in the page's own background colour. Call once after gtk_init.
void use_dark_style();

/// What a window's menu asks of the program.
struct WindowActions {
  std::function<void()> new_window;  // New Window (Ctrl+N): another window on the shown folder
  std::function<void()> quit;        // Quit (Ctrl+Q): every window closes
};

/// Creates and shows the top-level window of `description` around `page`'s web view, under a
/// menu bar (an application menu with About, New Window, Close Window (Ctrl+W) and Quit, and an
/// Edit menu acting on the page); the web view shows the page's background colour until the
/// page draws. `on_destroyed` runs with the window when it is gone.
GtkWidget* create_window(const WindowDescription& description,
                         const std::shared_ptr<WebViewPage>& page, const ProductInfo& product,
                         WindowActions actions, std::function<void(GtkWidget*)> on_destroyed);

}  // namespace tarnwick::gtk
