// A module loaded into the page's web process: when the window sends kReleaseMemoryMessage
// (after a long search's last piece), it runs one full collection of the page's objects a
// moment later, so that what the lists before held is given back rather than kept until the
// engine's own collector gets round to it.
#include <JavaScriptCore/JavaScript.h>
#include <dlfcn.h>
#include <webkit2/webkit-web-extension.h>

#include "gtk/release_memory_message.hpp"

namespace {

// Long enough for the page to draw the search's end first.
constexpr guint kDelayMs = 1000;

// The engine's synchronous full collection. The public JSGarbageCollect only hints that one
// is due, which leaves the old lists of a long search in place for many searches more. Looked
// up when needed, so that an engine without it loads this module and collects nothing.
using FullCollection = void (*)(JSContextRef);
constexpr char kFullCollection[] = "JSSynchronousGarbageCollectForDebugging";

guint pending = 0;

gboolean collect(gpointer data) {
  pending = 0;
  auto* page = static_cast<WebKitWebPage*>(data);
  static const auto full = reinterpret_cast<FullCollection>(dlsym(RTLD_DEFAULT, kFullCollection));
  if (full == nullptr) return G_SOURCE_REMOVE;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  JSGlobalContextRef context =
      frame == nullptr ? nullptr : webkit_frame_get_javascript_global_context(frame);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (context != nullptr) full(context);
  return G_SOURCE_REMOVE;
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), tarnwick::gtk::kReleaseMemoryMessage) != 0) {
    return FALSE;
  }
  // Requests that come meanwhile share the one collection.
  if (pending == 0) {
    pending = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, kDelayMs, collect, g_object_ref(page),
                                 g_object_unref);
  }
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

/// The module's entry point, called by the web process as it loads it.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
