#pragma once
// The embedded web client: every file of the built client, brotli-compressed, in a
// perfect-hash map, with the script hashes of the content security policy and the
// extra hashes of each page. The embed tool generates the tables at build time.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/perfect_hash.hpp"

namespace pellmora {

struct AssetEntry {
  std::string_view path;       // "/index.html", "/assets/main-1a2b3c4d.js"
  std::string_view compressed; // brotli stream
  std::size_t size = 0;        // uncompressed size
};

// Hashes of inline scripts a page carries, appended to its "script-src".
struct PageHashes {
  std::string_view path;
  std::span<const std::string_view> hashes;
};

// The descriptor start-up hands to the context builder. It only points at tables; the
// generated source keeps them in static storage.
struct EmbeddedAssets {
  PerfectMap<AssetEntry> assets;
  std::span<const std::string_view> script_hashes; // "'sha256-...'" per script file
  PerfectMap<PageHashes> pages;
};

// The program's own tables, defined by the generated source.
const EmbeddedAssets& embedded_assets();

const AssetEntry* find_asset(const EmbeddedAssets& assets, std::string_view path);

// The file's bytes, decompressed; nothing for an unknown path or a damaged entry.
std::optional<std::string> lookup(const EmbeddedAssets& assets, std::string_view path);

std::optional<std::string> decompress(const AssetEntry& entry);

// Extra script hashes of one page (empty when the page has none or is not a page).
std::span<const std::string_view> page_hashes(const EmbeddedAssets& assets, std::string_view path);

} // namespace pellmora
