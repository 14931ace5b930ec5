/*
 * Turns a request path into an embedded asset with its content type and, for HTML, its security
 * policy. `serve` trims and decodes the path, `resolve` picks the asset, and the body comes from a
 * prepared page if there is one, else from decompression.
 */
#include "core/serve.hpp"

#include <array>
#include <utility>

#include "core/asset_kinds.hpp"
#include "core/assets.hpp"
#include "core/context.hpp"

namespace pellmora {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The asset that answers a normalised path: the path, then as a page, then as a folder's
// page, then the main page, so client-side routes all load the web client.
const AssetEntry* resolve(const EmbeddedAssets& assets, const std::string& path) {
  // For "/chat" this tries "/chat", "/chat.html", "/chat/index.html" and then "/index.html". A
  // path that matches nothing, even one for a picture, is therefore answered with the main page.
  const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html",
                                                 "/index.html"};
  for (const auto& candidate : candidates) {
    if (const AssetEntry* entry = find_asset(assets, candidate))
      return entry;
  }
  return nullptr;
}

} // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      // Skips the two digits so they aren't read again. Decoding is a single pass: "%2541" gives
      // "%41", not "A".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string content_security_policy(std::span<const CspDirective> directives,
                                    std::span<const std::string_view> script_hashes,
                                    std::span<const std::string_view> page_hashes) {
  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty())
      out += "; ";
    out += directive.name;
    for (const auto& source : directive.sources)
      out += ' ' + source;
    // The hashes go nowhere else, so a policy that declares no "script-src" carries none of them.
    if (directive.name == "script-src") {
      for (const auto hash : script_hashes)
        (out += ' ') += hash;
      for (const auto hash : page_hashes)
        (out += ' ') += hash;
    }
  }
  return out;
}

std::optional<PageResponse> serve(const AppContext& context, std::string_view request_path) {
  if (!context.assets)
    return std::nullopt;
  const EmbeddedAssets& assets = *context.assets;

  // One slash goes, before decoding, so an encoded "%2F" at the end survives. "/" becomes empty
  // and then "/index.html".
  if (request_path.ends_with('/'))
    request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (path.empty())
    path = "index.html";
  if (!path.starts_with('/'))
    path.insert(path.begin(), '/');

  const AssetEntry* entry = resolve(assets, path);
  if (!entry)
    return std::nullopt;

  PageResponse response;
  // The asset's own path, which after a fallback differs from the one requested.
  response.path = std::string(entry->path);
  response.content_type = std::string(content_type_for(entry->path));
  // A prepared page already holds its body and policy, so both decompression and building the
  // header are skipped.
  if (const auto prepared = context.prepared_pages.find(entry->path);
      prepared != context.prepared_pages.end()) {
    response.body = prepared->second.body;
    response.csp = prepared->second.csp;
    return response;
  }
  auto body = decompress(*entry);
  if (!body)
    return std::nullopt;
  response.body = std::move(*body);
  if (is_html_path(entry->path)) {
    response.csp = content_security_policy(context.config.csp, assets.script_hashes,
                                           page_hashes(assets, entry->path));
  }
  return response;
}

} // namespace pellmora
