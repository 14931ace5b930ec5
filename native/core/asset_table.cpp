/*
 * Builds an asset table in memory from plain files, wrapping each file in a brotli stream that
 * stores it as it is. The work runs in two phases: first the strings are collected in vectors that
 * own them, then perfect-hash layouts are computed and views onto those strings are arranged in
 * slot order. Assets and pages get a layout each. The result shares ownership of the storage
 * behind it, so the views stay valid as long as a caller holds the pointer.
 */
#include "core/asset_table.hpp"

#include "core/asset_kinds.hpp"
#include "core/text.hpp"

namespace pellmora {
namespace {

// Brotli packs header fields from the lowest bit of each byte upwards.
class BitWriter {
public:
  void put(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      // A new byte starts as zero and only set bits are written, so the bits that `align` skips
      // are zero, as brotli requires of padding.
      if (m_used == 0)
        m_out.push_back('\0');
      if ((value >> i) & 1u)
        m_out.back() = static_cast<char>(m_out.back() | (1 << m_used));
      m_used = (m_used + 1) % 8;
    }
  }
  void align() { m_used = 0; }
  void append(std::string_view bytes) {
    align();
    m_out.append(bytes);
  }
  std::string take() { return std::move(m_out); }

private:
  std::string m_out;
  int m_used = 0; // bits used in the last byte; 0 means a new byte starts
};

// Owning strings come first, then the tables of views onto them. It lives on the heap behind a
// shared pointer and is never copied or moved, because short strings keep their characters inside
// the string object.
struct Storage {
  std::vector<std::string> paths;
  std::vector<std::string> compressed;
  std::vector<std::string> script_hashes;
  std::vector<std::string> page_paths;
  std::vector<std::vector<std::string>> page_hash_texts;

  std::vector<AssetEntry> entries;
  std::vector<Displacement> displacements;
  std::vector<std::string_view> script_hash_views;
  std::vector<std::vector<std::string_view>> page_hash_views;
  std::vector<PageHashes> pages;
  std::vector<Displacement> page_displacements;
  EmbeddedAssets assets;
};

} // namespace

std::string brotli_stored(std::string_view bytes) {
  constexpr std::size_t kBlock = 1u << 16; // the most four length nibbles can state
  BitWriter w;
  w.put(0, 1); // window bits: 16
  // Five bytes of input give 21 header bits padded to 3 bytes, the 5 bytes themselves and one
  // closing byte, 9 in all. Empty input skips the loop and gives the single byte 0x06.
  while (!bytes.empty()) {
    const std::string_view block = bytes.substr(0, kBlock);
    bytes.remove_prefix(block.size());
    w.put(0, 1); // not the last meta-block
    w.put(0, 2); // four nibbles of length
    // The format states the length minus one, which is how a full block of 65536 bytes fits in 16
    // bits as 65535.
    w.put(static_cast<std::uint32_t>(block.size() - 1), 16);
    w.put(1, 1); // uncompressed
    w.append(block);
  }
  w.put(1, 1); // last meta-block
  w.put(1, 1); // and empty
  return w.take();
}

result<std::shared_ptr<const EmbeddedAssets>>
make_asset_table(const std::vector<AssetFile>& files,
                 const std::map<std::string, std::vector<std::string>>& extra_page_hashes) {
  auto s = std::make_shared<Storage>();
  for (const auto& file : files) {
    if (!file.path.starts_with('/')) {
      return fail(fill("The asset path \"{}\" must begin with \"/\".", file.path));
    }
    s->paths.push_back(file.path);
    s->compressed.push_back(brotli_stored(file.bytes));
    if (is_script_path(file.path))
      s->script_hashes.push_back(script_hash_source(file.bytes));
    if (is_html_path(file.path)) {
      s->page_paths.push_back(file.path);
      const auto extra = extra_page_hashes.find(file.path);
      s->page_hash_texts.push_back(extra == extra_page_hashes.end() ? std::vector<std::string>{}
                                                                    : extra->second);
    }
  }

  const std::vector<std::string_view> keys(s->paths.begin(), s->paths.end());
  // Also rejects duplicate paths, which is why the loop above doesn't check for them.
  auto layout = build_perfect_hash(keys);
  if (!layout)
    return fail(layout.error());
  const std::vector<std::string_view> page_keys(s->page_paths.begin(), s->page_paths.end());
  auto page_layout = build_perfect_hash(page_keys);
  if (!page_layout)
    return fail(page_layout.error());

  // Views are taken only now, when no owning vector grows any more.
  for (const std::size_t i : layout->order) {
    // `order[slot]` is the index of the file that belongs in that slot. Each file added exactly
    // one path and one stream, so the same index serves all three lists.
    s->entries.push_back({s->paths[i], s->compressed[i], files[i].bytes.size()});
  }
  s->displacements = layout->displacements;
  s->script_hash_views.assign(s->script_hashes.begin(), s->script_hashes.end());
  for (const auto& hashes : s->page_hash_texts)
    s->page_hash_views.emplace_back(hashes.begin(), hashes.end());
  for (const std::size_t i : page_layout->order) {
    s->pages.push_back({s->page_paths[i], s->page_hash_views[i]});
  }
  s->page_displacements = page_layout->displacements;
  // The spans are taken last, since a later push_back into one of these vectors could move its
  // elements away from under them.
  s->assets = {{s->entries, s->displacements, layout->key},
               s->script_hash_views,
               {s->pages, s->page_displacements, page_layout->key}};
  // Points at the member `assets` but counts references on the whole Storage.
  return std::shared_ptr<const EmbeddedAssets>(s, &s->assets);
}

} // namespace pellmora
