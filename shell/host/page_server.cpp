/*
 * Turns each request for a page file into one finished WebKit answer. The static callback only
 * recovers the server from its user pointer; serve() then checks the host, has serve_asset find
 * the file and its headers, and ends the request on every path, with an error or a 200 response.
 * The assets are held by reference, so they must outlive the server.
 */
#include "shell/host/page_server.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "shell/assets/served_asset.h"
#include "shell/config/security_policy.h"

namespace shell {
namespace {

void finish_with_error(WebKitURISchemeRequest* request, int code, const char* message) {
  GError* error = g_error_new_literal(g_quark_from_static_string("tessaro-page"), code, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace

void PageServer::on_request(WebKitURISchemeRequest* request, void* self) {
  static_cast<PageServer*>(self)->serve(request);
}

void PageServer::serve(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only the one host of the page's origin is served; "tessaro://elsewhere/" gets nothing.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_PATH, nullptr);
  // g_strcmp0 accepts null, so an address without a host is refused too.
  bool own_host = parsed && g_strcmp0(g_uri_get_host(parsed), "localhost") == 0;
  // Copied before the unref frees it, and still percent-encoded: "/a%20b" reaches serve_asset
  // unchanged.
  std::string path = parsed ? g_uri_get_path(parsed) : "";
  if (parsed) g_uri_unref(parsed);
  if (!own_host) return finish_with_error(request, 404, "not found");

  auto response = serve_asset(assets_, path, [this](const std::vector<std::string>& hashes) {
    return config::with_script_hashes(base_policy_, hashes);
  });
  if (!response) return finish_with_error(request, 500, response.error().message.c_str());
  // Any other status ends as a load error, not as an HTTP answer.
  if (response->status != 200) return finish_with_error(request, 404, "not found");

  // g_bytes_new copies the body, because WebKit may read the stream after `response` is gone.
  GBytes* bytes = g_bytes_new(response->body.data(), response->body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(answer, response->media_type.c_str());
  webkit_uri_scheme_response_set_status(answer, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // A header table of our own replaces the response's, so it must carry the media type too.
  soup_message_headers_set_content_type(headers, response->media_type.c_str(), nullptr);
  for (const auto& [name, value] : response->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes ownership of the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace shell
