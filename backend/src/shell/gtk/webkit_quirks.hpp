#pragma once

#include <webkit2/webkit2.h>

#include "shell/automation.hpp"

namespace tarnwick::gtk {

/// Workarounds needed before GTK and WebKit start; each names why it exists.
void apply_startup_quirks(Automation automation);

/// Workarounds for the page scheme on the web context.
void apply_context_quirks(WebKitWebContext* context);

/// Workarounds for one web view.
void apply_web_view_quirks(WebKitWebView* view);

}  // namespace tarnwick::gtk
