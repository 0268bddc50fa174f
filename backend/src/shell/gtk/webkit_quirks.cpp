// Every GTK and WebKit workaround of the shell lives here, each with the reason it exists.
#include "shell/gtk/webkit_quirks.hpp"

namespace tarnwick::gtk {

void apply_startup_quirks(Automation automation) {
  // WebKit opens a remote inspector (a way to run script in the page, and so to send commands)
  // for any program started with these variables; only the automation run, where WebDriver
  // sets them to reach the window, may keep them.
  if (automation == Automation::off) {
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
}

void add_content_type_header(SoupMessageHeaders* headers, const std::string& content_type) {
  // Once a scheme response has headers of its own, WebKit hands the page exactly those: the
  // type given with webkit_uri_scheme_response_set_content_type no longer shows up in them.
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
}

}  // namespace tarnwick::gtk
