#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "bridge/application.hpp"
#include "gtk/web_view_page.hpp"

namespace tarnwick::gtk {

/// Creates and shows the top-level window of `description` around `page`'s web view, under a
/// menu bar (an application menu with About and Quit, and an Edit menu acting on the page);
/// `on_destroyed` runs when the window is gone.
GtkWidget* create_window(const WindowDescription& description,
                         const std::shared_ptr<WebViewPage>& page, const ProductInfo& product,
                         std::function<void()> on_destroyed);

}  // namespace tarnwick::gtk
