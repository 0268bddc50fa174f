/*
 * Builds a menu bar whose items act through their "activate" signals, raised by a click or a
 * shortcut. One accelerator group is attached to the window first, then each item is added to its
 * submenu and connected to a callback. The editing items share one callback and carry their
 * command name as data on the item. The callbacks keep plain pointers to the window and view, so
 * both must still exist when an item is activated.
 */
#include "shell/gtk/gtk_menu.hpp"

#include <string>

namespace tarnwick::gtk {

namespace {

// What the About item shows; lives as long as the process.
struct AboutText {
  GtkWindow* parent;
  std::string name;
  std::string version;
  std::string author;
  std::string description;
};

// A `key` of 0 means no shortcut. The underscore in a label marks its access key, so "Cu_t" is
// reached with T.
GtkWidget* add_item(GtkWidget* menu, const char* label, GtkAccelGroup* accelerators, guint key,
                    GdkModifierType modifiers) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  if (key != 0) {
    gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void add_separator(GtkWidget* menu) {
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
}

// Returns the inner menu, not the item on the bar, because callers append their entries to it.
GtkWidget* add_submenu(GtkWidget* bar, const char* title) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(title);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  return menu;
}

void show_about(GtkMenuItem*, gpointer about_pointer) {
  const auto* about = static_cast<const AboutText*>(about_pointer);
  // GTK expects a null-terminated array here. The whole author text forms a single entry, even if
  // it names several people.
  const char* authors[] = {about->author.c_str(), nullptr};
  gtk_show_about_dialog(about->parent, "program-name", about->name.c_str(), "version",
                        about->version.c_str(), "authors", authors, "comments",
                        about->description.c_str(), nullptr);
}

// Asks the window to close as its title-bar button would, so its close handlers still run, rather
// than stopping the main loop directly.
void quit(GtkMenuItem*, gpointer window) {
  gtk_window_close(GTK_WINDOW(window));
}

void connect_editing(GtkWidget* item, WebKitWebView* view, const char* command) {
  // Only the pointer is stored, so `command` must live as long as the item; the string literals
  // passed below do.
  g_object_set_data(G_OBJECT(item), "tarnwick-editing-command", const_cast<char*>(command));
  // The signal's one user-data slot holds the view, and a lambda with captures could not become a
  // C callback, so the name is read back from the item. The unary plus makes the conversion to a
  // function pointer explicit.
  g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* menu_item, gpointer view) {
                     const char* name = static_cast<const char*>(
                         g_object_get_data(G_OBJECT(menu_item), "tarnwick-editing-command"));
                     webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), name);
                   }),
                   view);
}

}  // namespace

GtkWidget* standard_menu_bar(GtkWindow* window, WebKitWebView* view, const PackageInfo& package) {
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(window, accelerators);
  // The window now holds its own reference, which keeps the group valid for the items added below.
  g_object_unref(accelerators);

  GtkWidget* bar = gtk_menu_bar_new();
  const auto none = static_cast<GdkModifierType>(0);

  GtkWidget* application = add_submenu(bar, package.name.c_str());
  // The texts are copied because the dialog opens long after this function has returned. Version
  // parts 1, 4 and 0 become "1.4.0".
  auto* about = new AboutText{window, package.name,
                              std::to_string(package.version.major) + "." +
                                  std::to_string(package.version.minor) + "." +
                                  std::to_string(package.version.patch),
                              package.authors, package.description};
  g_signal_connect(add_item(application, ("About " + package.name).c_str(), accelerators, 0, none),
                   "activate", G_CALLBACK(show_about), about);
  add_separator(application);
  g_signal_connect(add_item(application, "_Quit", accelerators, GDK_KEY_q, GDK_CONTROL_MASK),
                   "activate", G_CALLBACK(quit), window);

  GtkWidget* edit = add_submenu(bar, "_Edit");
  // Undo and Redo share the Z key, so only the added Shift tells them apart.
  const auto shift_control = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  connect_editing(add_item(edit, "_Undo", accelerators, GDK_KEY_z, GDK_CONTROL_MASK), view,
                  WEBKIT_EDITING_COMMAND_UNDO);
  connect_editing(add_item(edit, "_Redo", accelerators, GDK_KEY_z, shift_control), view,
                  WEBKIT_EDITING_COMMAND_REDO);
  add_separator(edit);
  connect_editing(add_item(edit, "Cu_t", accelerators, GDK_KEY_x, GDK_CONTROL_MASK), view,
                  WEBKIT_EDITING_COMMAND_CUT);
  connect_editing(add_item(edit, "_Copy", accelerators, GDK_KEY_c, GDK_CONTROL_MASK), view,
                  WEBKIT_EDITING_COMMAND_COPY);
  connect_editing(add_item(edit, "_Paste", accelerators, GDK_KEY_v, GDK_CONTROL_MASK), view,
                  WEBKIT_EDITING_COMMAND_PASTE);
  add_separator(edit);
  connect_editing(add_item(edit, "Select _All", accelerators, GDK_KEY_a, GDK_CONTROL_MASK), view,
                  WEBKIT_EDITING_COMMAND_SELECT_ALL);
  // The new bar has a floating reference, which the container it is added to takes over.
  return bar;
}

}  // namespace tarnwick::gtk
