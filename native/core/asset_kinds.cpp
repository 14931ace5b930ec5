/*
 * Sorts files into kinds by the ending of their path alone and turns a script's bytes into the
 * source expression a content security policy allows it by. The path checks share one suffix test,
 * so scripts, pages and content types agree on what counts as an extension. Nothing here keeps
 * state.
 */
#include "core/asset_kinds.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <utility>

namespace pellmora {
namespace {

// Only `text` is folded, and only its ASCII letters, so `suffix` must be given in lower case.
// "/A.JS" against ".js" drops two characters and compares ".JS" letter by letter.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size())
    return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != suffix[i])
      return false;
  }
  return true;
}

} // namespace

bool is_script_path(std::string_view path) {
  return ends_with_ignoring_case(path, ".js") || ends_with_ignoring_case(path, ".mjs");
}

bool is_html_path(std::string_view path) {
  return ends_with_ignoring_case(path, ".html") || ends_with_ignoring_case(path, ".htm");
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wav", "audio/wav"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
  };
  // The dot is part of each suffix, so "x.html" can't match ".htm" and the order of the rows
  // doesn't matter.
  for (const auto& [extension, type] : kTypes) {
    if (ends_with_ignoring_case(path, extension))
      return type;
  }
  return "application/octet-stream";
}

std::string script_hash_source(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  // Base64 of 32 bytes is 44 characters plus the terminator EVP_EncodeBlock writes.
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  // The returned length is 44 and leaves out the terminator. The single quotes added below belong
  // to the policy syntax.
  const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), length) + "'";
}

} // namespace pellmora
