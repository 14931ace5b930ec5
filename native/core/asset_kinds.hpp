#pragma once
// Content-security-policy sources for the web client's script files.

#include <string>
#include <string_view>

namespace pellmora {

// True for files the page runs as scripts (".js" and ".mjs").
bool is_script_path(std::string_view path);

// "'sha256-<base64 of the SHA-256 digest>'" of the file's uncompressed bytes.
std::string script_hash_source(std::string_view bytes);

} // namespace pellmora
