// Takes drops of files from other programs on a web view before WebKit does: the page lets such
// drags over it, and the window reads the dropped addresses and tells the page where they fell.
#include "gtk/file_drop.hpp"

#include "bridge/clipboard_files.hpp"
#include "bridge/file_drop.hpp"

namespace tarnwick::gtk {

namespace {

// One view's drop in progress: set when a drop of another program's files was taken, until its
// addresses arrive.
struct DropState {
  std::function<void(std::string)> dropped;
  bool waiting = false;
  int x = 0;
  int y = 0;
};

GdkAtom uri_list_atom() {
  return gdk_atom_intern_static_string(std::string(kUriListTarget).c_str());
}

// Runs before WebKit's own handler: a drag from another program that offers addresses is the
// window's; any other drop goes on to WebKit.
gboolean on_drag_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time,
                      gpointer state_pointer) {
  auto* state = static_cast<DropState*>(state_pointer);
  if (gtk_drag_get_source_widget(context) != nullptr) return FALSE;
  const GdkAtom target = uri_list_atom();
  if (g_list_find(gdk_drag_context_list_targets(context), target) == nullptr) return FALSE;
  state->waiting = true;
  state->x = x;
  state->y = y;
  g_signal_stop_emission_by_name(view, "drag-drop");
  gtk_drag_get_data(view, context, target, time);
  return TRUE;
}

void on_drag_data_received(GtkWidget* view, GdkDragContext* context, gint, gint,
                           GtkSelectionData* data, guint, guint time, gpointer state_pointer) {
  auto* state = static_cast<DropState*>(state_pointer);
  if (!state->waiting) return;
  state->waiting = false;
  g_signal_stop_emission_by_name(view, "drag-data-received");
  std::optional<std::string> payload;
  const guchar* bytes = gtk_selection_data_get_data(data);
  const gint length = gtk_selection_data_get_length(data);
  if (bytes != nullptr && length > 0) {
    payload = files_dropped_payload(
        std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)),
        state->x, state->y);
  }
  // The files are copied, never moved: the source keeps its files.
  gtk_drag_finish(context, payload.has_value(), FALSE, time);
  if (payload) state->dropped(std::move(*payload));
}

}  // namespace

void take_file_drops(WebKitWebView* view, std::function<void(std::string payload)> dropped) {
  auto* state = new DropState{std::move(dropped)};
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), state);
  g_object_weak_ref(
      G_OBJECT(view), +[](gpointer state, GObject*) { delete static_cast<DropState*>(state); },
      state);
}

}  // namespace tarnwick::gtk
