// The process's one queue to the GTK thread, drained by a source of the GTK main loop.
#pragma once

#include "bridge/threads.hpp"

namespace tarnwick::gtk {

/// The process's one queue to the GTK thread, drained by a source of the GTK main loop.
MainThreadQueue& main_queue();

}  // namespace tarnwick::gtk
