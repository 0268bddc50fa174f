// The program's name, window class and icons, all from its application id, so that the desktop
// matches its windows to its desktop entry.
#pragma once

#include "bridge/application.hpp"

namespace tarnwick::gtk {

/// Names the program after its application id, before GTK starts: the program name (which GTK
/// also hands a Wayland compositor as the app id), and the product's name as the application
/// name.
void name_program(const ProductInfo& product);

/// Once GTK has started: the application id as the window class, and the program's compiled-in
/// icons (GLib resources below the id's resource path) in the icon theme under the id, which
/// also becomes the default icon of every window.
void show_program_identity(const ProductInfo& product);

}  // namespace tarnwick::gtk
