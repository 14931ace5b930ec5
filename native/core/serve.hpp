#pragma once
// Answering a page request from the embedded web client.

#include <optional>
#include <string>
#include <string_view>

namespace pellmora {

struct AppContext;

struct PageResponse {
  std::string path;          // the asset that answered, e.g. "/index.html"
  std::string body;          // decompressed bytes
  std::string content_type;  // e.g. "text/html; charset=utf-8"
  std::string csp;           // Content-Security-Policy for HTML pages, else empty
};

// Normalises the request path, applies the fallbacks and decompresses the asset.
// Nothing when not even "index.html" exists.
std::optional<PageResponse> serve(const AppContext& context, std::string_view request_path);

}  // namespace pellmora
