// The private scheme: the embedded front end under its security policy, the kept replies and the
// pictures, each only for our own pages.
#include <libsoup/soup.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "shell/assets.hpp"
#include "shell/gtk/internal.hpp"
#include "shell/previews.hpp"
#include "support/log.hpp"

namespace norvix::shell::gtk {

namespace {

void fail_request(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Answers `request` with `bytes` (taken), of type `mime`, under the policy `csp` when given.
void respond(WebKitURISchemeRequest* request, GBytes* bytes, const std::string& mime, const std::string* csp) {
  const gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  if (csp != nullptr) soup_message_headers_append(headers, "Content-Security-Policy", csp->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void ShellApp::serve(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (uri == nullptr || !bridge::is_our_page(uri)) {
    fail_request(request, "unknown origin");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != nullptr && std::string_view(path).starts_with(bridge::kReplyPath)) {
    serve_reply(request, std::string_view(path).substr(std::strlen(bridge::kReplyPath)));
    return;
  }
  if (path != nullptr && std::string_view(path).starts_with(previews::kPath)) {
    serve_picture(request, std::string_view(path).substr(std::strlen(previews::kPath)));
    return;
  }
  trace("serve", path != nullptr ? path : "", "-");
  auto served = assets::serve(description_, path != nullptr ? path : "/");
  if (!served) {
    log::warn(kLogTarget, served.error());
    fail_request(request, served.error());
    return;
  }
  respond(request, g_bytes_new(served->body.data(), served->body.size()), served->mime,
          served->csp ? &*served->csp : nullptr);
}

void ShellApp::serve_reply(WebKitURISchemeRequest* request, std::string_view token) {
  // A kept text goes only to the page it was kept for.
  std::shared_ptr<const std::string> text;
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  for (auto& w : windows_) {
    if (view != nullptr && w->view() == view) text = bridge_.fetch(token, w->page().document());
  }
  if (!text) {
    fail_request(request, "no such reply");
    return;
  }
  const char* data = text->data();
  const gsize size = text->size();
  respond(request,
          g_bytes_new_with_free_func(
              data, size, [](gpointer p) { delete static_cast<std::shared_ptr<const std::string>*>(p); },
              new std::shared_ptr<const std::string>(std::move(text))),
          "application/json", nullptr);
}

void ShellApp::serve_picture(WebKitURISchemeRequest* request, std::string_view token) {
  // Decoding a screenshot's Base64 takes about 10 ms: on a worker, so that a list drawing its
  // thumbnails does not hold the keys typed meanwhile. The request is answered on the UI thread.
  g_object_ref(request);
  spawn([this, request, token = std::string(token)] {
    auto picture = std::make_shared<std::optional<previews::Picture>>(bridge_.picture(token));
    post_to_ui([request, picture] {
      if (!*picture) {
        fail_request(request, "no such picture");
      } else {
        auto* kept = new previews::Picture(std::move(**picture));
        respond(request,
                g_bytes_new_with_free_func(
                    kept->body.data(), kept->body.size(), [](gpointer p) { delete static_cast<previews::Picture*>(p); },
                    kept),
                kept->mime, nullptr);
      }
      g_object_unref(request);
    });
  });
}

}  // namespace norvix::shell::gtk
