// Workarounds for GTK and WebKit: settings made before they start, reading posted strings whole,
// calling page functions with text, the mouse's side buttons and response headers.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "bridge/application.hpp"

namespace tarnwick::gtk {

/// Workarounds needed before GTK and WebKit start; each names why it exists.
void apply_startup_quirks(Automation automation);

/// The posted string's text whole, NUL characters included; nothing when WebKit could not
/// convert all of it.
std::optional<std::string> posted_text(JSCValue* value);

/// Calls, in `view`'s page, the function whose body is `body` with `text` (valid UTF-8, no NUL)
/// as its one argument `s`.
void call_with_text(WebKitWebView* view, const std::string& body, std::string text);

/// Hands `view`'s page the mouse's back and forward buttons as browsers report them.
void forward_side_buttons(WebKitWebView* view);

/// Puts the content type among a scheme response's own headers.
void add_content_type_header(SoupMessageHeaders* headers, const std::string& content_type);

}  // namespace tarnwick::gtk
