#pragma once

#include "shell/main_thread_queue.hpp"

namespace tarnwick::gtk {

/// The process's one queue to the GTK thread, drained by an idle source of the main loop.
MainThreadQueue& main_queue();

}  // namespace tarnwick::gtk
