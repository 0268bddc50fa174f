/*
 * Builds a top-level GTK window around a page's web view and ties their lifetimes together. The
 * window holds a vertical box with an optional menu bar above the view, and a heap-allocated state
 * travels with its destroy signal. Closing runs one way: the view's close signal destroys the
 * window, whose destroy handler closes the page, frees the state and runs the caller's callback
 * last.
 */
#include "shell/gtk/gtk_window.hpp"

#include <cmath>

#include "shell/gtk/gtk_menu.hpp"

namespace tarnwick::gtk {

namespace {

struct WindowState {
  std::shared_ptr<GtkPageWindow> page;
  std::function<void()> on_destroyed;
};

// Rounds to the nearest whole pixel, halves away from zero: 799.5 gives 800, where a plain cast
// would give 799.
int pixels(double logical) {
  return static_cast<int>(std::lround(logical));
}

void on_destroy(GtkWidget*, gpointer state_pointer) {
  auto* state = static_cast<WindowState*>(state_pointer);
  state->page->close();
  // Moved out first because the state that holds the callback is freed before it runs; an empty
  // callback is skipped.
  auto on_destroyed = std::move(state->on_destroyed);
  delete state;
  if (on_destroyed) on_destroyed();
}

void close_window(WebKitWebView*, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

void apply_size_limits(GtkWindow* window, const WindowSpec& window_spec) {
  GdkGeometry geometry{};
  int hints = 0;
  // A limit counts only when both its width and its height are given; a minimum width alone sets
  // no hint.
  if (window_spec.min_width && window_spec.min_height) {
    geometry.min_width = pixels(*window_spec.min_width);
    geometry.min_height = pixels(*window_spec.min_height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (window_spec.max_width && window_spec.max_height) {
    geometry.max_width = pixels(*window_spec.max_width);
    geometry.max_height = pixels(*window_spec.max_height);
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
}

}  // namespace

GtkWidget* create_window(const WindowSpec& window_spec, const std::shared_ptr<GtkPageWindow>& page,
                         StandardMenu menu, const PackageInfo& package,
                         std::function<void()> on_destroyed) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, window_spec.title.c_str());
  gtk_window_set_resizable(window, window_spec.resizable);
  gtk_window_set_deletable(window, window_spec.closable);
  gtk_window_set_decorated(window, window_spec.decorations);
  gtk_window_set_keep_above(window, window_spec.always_on_top);
  gtk_window_set_position(window, window_spec.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  if (window_spec.x && window_spec.y)
    gtk_window_move(window, pixels(*window_spec.x), pixels(*window_spec.y));
  apply_size_limits(window, window_spec);
  if (window_spec.theme) {
    // These are GTK's shared default settings, not this window's own, so the choice reaches other
    // windows too.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 *window_spec.theme == Theme::dark, nullptr);
  }

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  int menu_height = 0;
  if (menu == StandardMenu::enabled) {
    GtkWidget* bar = standard_menu_bar(window, page->view(), package);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    // GTK reports a height of 0 for a hidden widget, so the bar is shown before it is measured. A
    // 600 high page under a 25 high bar gives a default height of 625.
    gtk_widget_show_all(bar);
    gtk_widget_get_preferred_height(bar, nullptr, &menu_height);
  }
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(page->view()), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  // The configured size is the page's: the menu bar, which a desktop with a global menu would
  // not show inside the window, is added on top.
  gtk_window_set_default_size(window, pixels(window_spec.width),
                              pixels(window_spec.height) + menu_height);

  auto* state = new WindowState{page, std::move(on_destroyed)};  // freed when the window goes
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), state);
  // The page (or a WebDriver session) asking to close the view closes the window.
  g_signal_connect(page->view(), "close", G_CALLBACK(close_window), widget);
  if (window_spec.maximized) gtk_window_maximize(window);
  if (window_spec.fullscreen) gtk_window_fullscreen(window);
  // Shows the contents but not the window itself, so a spec with `visible` off yields a hidden
  // window.
  gtk_widget_show_all(box);
  if (window_spec.visible) gtk_widget_show(widget);
  return widget;
}

}  // namespace tarnwick::gtk
