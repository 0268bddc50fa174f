// Every GTK and WebKit workaround of the shell lives here, each with the reason it exists.
#include "shell/gtk/webkit_quirks.hpp"

#include <string>

#include "shell/page_origin.hpp"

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

void apply_context_quirks(WebKitWebContext* context) {
  const std::string scheme(kPageScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // The page's script is a module loaded with "crossorigin": WebKit only makes CORS requests,
  // and so only loads such scripts, on schemes registered as CORS-enabled.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  // A custom scheme is otherwise treated as insecure, which withholds secure-context features
  // such as crypto.randomUUID from the page.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

void add_content_type_header(SoupMessageHeaders* headers, const std::string& content_type) {
  // Once a scheme response has headers of its own, WebKit hands the page exactly those: the
  // type given with webkit_uri_scheme_response_set_content_type no longer shows up in them.
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
}

void apply_web_view_quirks(WebKitWebView*) {}

}  // namespace tarnwick::gtk
