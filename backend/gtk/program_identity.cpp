// The program's name, window class and icons, all from its application id, so that the desktop
// matches its windows to its desktop entry.
#include "gtk/program_identity.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace tarnwick::gtk {

namespace {

// The resource path GLib derives from an application id: "org.tarnwick.files" gives
// "/org/tarnwick/files".
std::string resource_path(std::string application_id) {
  std::replace(application_id.begin(), application_id.end(), '.', '/');
  return "/" + application_id;
}

}  // namespace

void name_program(const ProductInfo& product) {
  g_set_prgname(product.application_id.c_str());
  g_set_application_name(product.name.c_str());
}

void show_program_identity(const ProductInfo& product) {
  // Both parts of WM_CLASS then read the id, which a desktop entry's StartupWMClass names.
  gdk_set_program_class(product.application_id.c_str());
  gtk_icon_theme_add_resource_path(gtk_icon_theme_get_default(),
                                   (resource_path(product.application_id) + "/icons").c_str());
  gtk_window_set_default_icon_name(product.application_id.c_str());
}

}  // namespace tarnwick::gtk
