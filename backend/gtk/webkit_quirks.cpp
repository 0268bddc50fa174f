// Every GTK and WebKit workaround of the program lives here, each with the reason it exists.
#include "gtk/webkit_quirks.hpp"

#include "bridge/page_scripts.hpp"
#include "util/utf8.hpp"

namespace tarnwick::gtk {

namespace {

// X numbers the mouse's back and forward buttons 8 and 9.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

gboolean on_side_button(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (event->button != kBackButton && event->button != kForwardButton) return FALSE;
  if (event->type == GDK_BUTTON_RELEASE) {
    const std::string script =
        side_button_script(event->button == kBackButton ? SideButton::back : SideButton::forward);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  return TRUE;  // WebKit would report the button to the page as a press of no button at all
}

}  // namespace

void apply_startup_quirks(Automation automation) {
  // WebKit opens a remote inspector (a way to run script in the page, and so to send commands)
  // for any program started with these variables; only the automation run, where WebDriver
  // sets them to reach the window, may keep them.
  if (automation == Automation::off) {
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
}

void forward_side_buttons(WebKitWebView* view) {
  // WebKitGTK hands the page the side buttons as mousedown, mouseup and auxclick events of
  // button 0 with no buttons held, so the page cannot tell back from forward (or either from
  // a primary click); the page gets a mouseup of button 3 or 4 instead, as browsers send.
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_side_button), nullptr);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_side_button), nullptr);
}

std::optional<std::string> posted_text(JSCValue* value) {
  // jsc_value_to_string ends the text at its first NUL, so a page posting "{...}\0 more" would
  // have "{...}" taken for the whole message; the bytes form keeps everything. Both forms end
  // the text silently at a lone surrogate, which UTF-8 cannot carry, so a text shorter than
  // the string itself (counted in UTF-16 code units) did not arrive whole.
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data != nullptr ? data : "", size);
  g_bytes_unref(bytes);
  JSCValue* length = jsc_value_object_get_property(value, "length");
  const double units = jsc_value_to_double(length);
  g_object_unref(length);
  if (static_cast<double>(utf16_length(text)) != units) return std::nullopt;
  return text;
}

void call_with_text(WebKitWebView* view, const std::string& body, std::string text) {
  // The string lends the text to WebKit without a copy; it is trusted, as the caller vouches.
  auto* owned = new std::string(std::move(text));
  GVariant* argument = g_variant_new_from_data(
      G_VARIANT_TYPE_STRING, owned->c_str(), owned->size() + 1, TRUE,
      [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GVariantDict dictionary;
  g_variant_dict_init(&dictionary, nullptr);
  g_variant_dict_insert_value(&dictionary, "s", argument);
  // WebKit only reads the arguments during the call and takes no reference, not even the
  // floating one: without a reference of our own the dictionary, by then a copy of the whole
  // text, would never be freed.
  GVariant* arguments = g_variant_ref_sink(g_variant_dict_end(&dictionary));
  webkit_web_view_call_async_javascript_function(view, body.data(),
                                                 static_cast<gssize>(body.size()), arguments,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
  g_variant_unref(arguments);
}

void add_content_type_header(SoupMessageHeaders* headers, const std::string& content_type) {
  // Once a scheme response has headers of its own, WebKit hands the page exactly those: the
  // type given with webkit_uri_scheme_response_set_content_type no longer shows up in them.
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
}

}  // namespace tarnwick::gtk
