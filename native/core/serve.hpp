#pragma once
// Answering a page request from the embedded web client.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pellmora {

struct AppContext;
struct CspDirective;

struct PageResponse {
  std::string path;         // the asset that answered, e.g. "/index.html"
  std::string body;         // decompressed bytes
  std::string content_type; // e.g. "text/html; charset=utf-8"
  std::string csp;          // Content-Security-Policy for HTML pages, else empty
};

// Normalises the request path, applies the fallbacks and decompresses the asset.
// Nothing when not even "index.html" exists.
std::optional<PageResponse> serve(const AppContext& context, std::string_view request_path);

// "%2F" -> "/"; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// The header value: directives joined by "; ", each its name and sources joined by spaces,
// with the script hashes and then the page's own hashes appended to "script-src".
std::string content_security_policy(std::span<const CspDirective> directives,
                                    std::span<const std::string_view> script_hashes,
                                    std::span<const std::string_view> page_hashes);

} // namespace pellmora
