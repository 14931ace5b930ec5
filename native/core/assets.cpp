/*
 * Finds embedded files by path and unpacks them on demand. `lookup` chains the hash search and the
 * decompression, and each call decompresses afresh into a string of its own.
 */
#include "core/assets.hpp"

#include <brotli/decode.h>

namespace pellmora {

const AssetEntry* find_asset(const EmbeddedAssets& assets, std::string_view path) {
  return perfect_find(assets.assets, path);
}

std::optional<std::string> decompress(const AssetEntry& entry) {
  std::string out(entry.size, '\0');
  // Goes in as the room available and comes back as the number of bytes produced. A stream that
  // ends early succeeds with a smaller number, so the check below compares it too.
  std::size_t written = entry.size;
  // A stream holding more than the recorded size fails instead of being cut short.
  auto* target = reinterpret_cast<std::uint8_t*>(out.data());
  const auto status = BrotliDecoderDecompress(
      entry.compressed.size(), reinterpret_cast<const std::uint8_t*>(entry.compressed.data()),
      &written, target);
  if (status != BROTLI_DECODER_RESULT_SUCCESS || written != entry.size)
    return std::nullopt;
  return out;
}

std::optional<std::string> lookup(const EmbeddedAssets& assets, std::string_view path) {
  const AssetEntry* entry = find_asset(assets, path);
  if (!entry)
    return std::nullopt;
  return decompress(*entry);
}

std::span<const std::string_view> page_hashes(const EmbeddedAssets& assets, std::string_view path) {
  const PageHashes* page = perfect_find(assets.pages, path);
  // The span points into the tables rather than at a copy, so it's valid only as long as they are.
  return page ? page->hashes : std::span<const std::string_view>{};
}

} // namespace pellmora
