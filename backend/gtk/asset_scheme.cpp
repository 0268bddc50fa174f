// The page scheme in WebKit: each request answered from the packed page files, with its content
// type, or failed as not found.
#include "gtk/asset_scheme.hpp"

#include <string>

#include "bridge/asset_request.hpp"
#include "bridge/page_origin.hpp"
#include "gtk/webkit_quirks.hpp"
#include "util/standard_output.hpp"

namespace tarnwick::gtk {

namespace {

// Registered by serve_assets as the scheme's callback, with the asset table as its user data. Each
// request is finished once: with an error when serve_asset fails, otherwise with a reply built
// from its response.
void answer_request(WebKitURISchemeRequest* request, gpointer assets_pointer) {
  const auto& assets = *static_cast<const AssetTable*>(assets_pointer);
  const char* address = webkit_uri_scheme_request_get_uri(request);
  // A null address is looked up as an empty string, so serve_asset alone decides how it ends.
  auto served = serve_asset(assets, address ? address : "", write_error_line);
  if (!served.ok()) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  AssetResponse response = std::move(served).value();
  // The body moves to a heap string that the GBytes wraps without copying. WebKit may still be
  // reading the stream after this function returns, so the string is deleted only when the last
  // reference to the bytes goes.
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  add_content_type_header(headers, response.content_type);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, reply);
  // These drop only this function's references; the request and the stream hold their own.
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void serve_assets(WebKitWebContext* context, const AssetTable& assets) {
  const std::string scheme(kPageScheme);
  // Only the table's address is registered, with no destroy callback, so the table must outlive
  // the context's requests. The const_cast merely fits the gpointer parameter: answer_request
  // reads the table as const.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_request,
                                         const_cast<AssetTable*>(&assets), nullptr);
}

}  // namespace tarnwick::gtk
