// The window's half of asking its page's web process to give back memory: loading the web
// process's module, and sending it the message.
#pragma once

#include <webkit2/webkit2.h>

#include "gtk/release_memory_message.hpp"

namespace tarnwick::gtk {

/// Lets the web processes of `context` load the module that answers kReleaseMemoryMessage,
/// found beside the program (in its build) or below its installed prefix; without it, the
/// message is ignored. Call before the first web view of `context` exists.
void load_page_memory_module(WebKitWebContext* context);

/// Sends kReleaseMemoryMessage to the web process of `view`. On the GTK thread.
void ask_to_release_memory(WebKitWebView* view);

}  // namespace tarnwick::gtk
