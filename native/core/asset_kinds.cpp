#include "core/script_hash.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace pellmora {

bool is_script_path(std::string_view path) {
  return path.ends_with(".js") || path.ends_with(".mjs");
}

std::string script_hash_source(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  // Base64 of 32 bytes is 44 characters plus the terminator EVP_EncodeBlock writes.
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), length) + "'";
}

} // namespace pellmora
