#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/automation.hpp"

namespace tarnwick::gtk {

/// Workarounds needed before GTK and WebKit start; each names why it exists.
void apply_startup_quirks(Automation automation);

/// Workarounds for the page scheme on the web context.
void apply_context_quirks(WebKitWebContext* context);

/// Puts the content type among a scheme response's own headers.
void add_content_type_header(SoupMessageHeaders* headers, const std::string& content_type);

/// Workarounds for one web view.
void apply_web_view_quirks(WebKitWebView* view);

}  // namespace tarnwick::gtk
