#pragma once
// What kind of file an asset is: script, page, content type, and the policy hash scripts get.

#include <string>
#include <string_view>

namespace pellmora {

// True for files the page runs as scripts (".js" and ".mjs").
bool is_script_path(std::string_view path);

bool is_html_path(std::string_view path);

// Content type from the file name's extension; unknown kinds are plain bytes.
std::string_view content_type_for(std::string_view path);

// "'sha256-<base64 of the SHA-256 digest>'" of the file's uncompressed bytes.
std::string script_hash_source(std::string_view bytes);

} // namespace pellmora
