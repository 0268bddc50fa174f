// The process's one queue to the GTK thread, drained by a source of the GTK main loop.
#include "gtk/main_queue.hpp"

#include <glib.h>

namespace tarnwick::gtk {

namespace {

gboolean drain_queue(gpointer) {
  main_queue().drain();
  return G_SOURCE_REMOVE;
}

}  // namespace

MainThreadQueue& main_queue() {
  // Default priority rather than idle priority: answers must not wait behind redraws.
  static MainThreadQueue queue(
      [] { g_idle_add_full(G_PRIORITY_DEFAULT, drain_queue, nullptr, nullptr); });
  return queue;
}

}  // namespace tarnwick::gtk
