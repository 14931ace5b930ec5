/*
 * Tests the embedded web client from the bottom up. First comes the perfect hash that gives each
 * key its own slot, then asset tables made from small inputs, with their lookups, script hashes
 * and damaged streams. The last tests take the tables built into the program and compare them with
 * the web client's build folder, file by file and in both directions, so a missing, changed or
 * surplus file fails.
 */
#include "core/assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/asset_kinds.hpp"
#include "core/asset_table.hpp"
#include "core/perfect_hash.hpp"

namespace pellmora {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(PerfectHash, PlacesEveryKeyInItsOwnSlot) {
  for (const std::size_t count : {1u, 2u, 5u, 6u, 97u, 400u}) {
    SCOPED_TRACE(count);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i)
      texts.push_back("/assets/file-" + std::to_string(i));
    // The views point into texts, so texts has to be complete before they are made; a later
    // push_back could move the strings.
    const std::vector<std::string_view> keys(texts.begin(), texts.end());
    const auto layout = build_perfect_hash(keys);
    ASSERT_TRUE(layout) << layout.error();
    // Rounds up, so a last bucket that is only partly filled still gets its displacement.
    EXPECT_EQ(layout->displacements.size(), (count + kKeysPerBucket - 1) / kKeysPerBucket);
    ASSERT_EQ(layout->order.size(), count);
    // A set drops repeats, so a full-sized set means that no key sits in two slots.
    EXPECT_EQ(std::set<std::size_t>(layout->order.begin(), layout->order.end()).size(), count);

    // Each key's hash leads to the slot that holds it.
    for (std::size_t slot = 0; slot < count; ++slot) {
      // order goes from slot to key, and a lookup goes the other way: the hash's g part picks the
      // bucket's displacement, which then gives the slot. Both directions must agree.
      const auto key = keys[layout->order[slot]];
      const auto h = perfect_hashes(key, layout->key);
      const auto& d = layout->displacements[h.g % layout->displacements.size()];
      EXPECT_EQ(perfect_slot(h, d, count), slot) << key;
    }
  }
}

// The build takes no outside randomness, so equal input gives an equal key and order.
TEST(PerfectHash, IsTheSameEveryRun) {
  const std::vector<std::string_view> keys = {"/index.html", "/tray.html", "/a.js", "/b.css"};
  const auto first = build_perfect_hash(keys);
  const auto second = build_perfect_hash(keys);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->key, second->key);
  EXPECT_EQ(first->order, second->order);
}

// Equal keys hash alike and could never get separate slots, so the build has to fail and name the
// key.
TEST(PerfectHash, RejectsDuplicateKeys) {
  const std::vector<std::string_view> keys = {"/a.js", "/b.js", "/a.js"};
  const auto layout = build_perfect_hash(keys);
  ASSERT_FALSE(layout);
  EXPECT_EQ(layout.error(), "The key \"/a.js\" appears twice.");
}

TEST(AssetTable, LooksUpExactPathsOnly) {
  const std::string big(200'000, 'x'); // more than one stored brotli block
  const auto table = make_asset_table({{"/index.html", "<p>main</p>"},
                                       {"/empty.txt", ""},
                                       {"/assets/big.js", big},
                                       {"/sounds/error.wav", std::string("RIFF\0\1\2", 7)}});
  ASSERT_TRUE(table) << table.error();
  const EmbeddedAssets& assets = **table;

  EXPECT_EQ(lookup(assets, "/index.html"), "<p>main</p>");
  // An empty file is found and gives an empty string, which differs from the nullopt for a missing
  // path.
  EXPECT_EQ(lookup(assets, "/empty.txt"), "");
  EXPECT_EQ(lookup(assets, "/assets/big.js"), big);
  // The length is given because the data holds a NUL byte: four letters and three more bytes make
  // 7, while a plain literal would stop after "RIFF".
  EXPECT_EQ(lookup(assets, "/sounds/error.wav"), std::string("RIFF\0\1\2", 7));

  // Near misses: no leading slash, other case, a trailing slash, a mere prefix, and dots that
  // aren't resolved. Any text hashes to some slot, so the stored path itself must be compared.
  for (const char* missing : {"index.html", "/INDEX.HTML", "/index.html/", "/index", "",
                              "/assets/../index.html", "/nope.js"}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(lookup(assets, missing), std::nullopt);
  }
}

TEST(AssetTable, RejectsPathsWithoutLeadingSlashAndDuplicates) {
  EXPECT_FALSE(make_asset_table({{"index.html", "x"}}));
  EXPECT_FALSE(make_asset_table({{"/a.js", "x"}, {"/a.js", "y"}}));
}

TEST(AssetTable, HashesScriptsAndListsPages) {
  const auto table = make_asset_table(
      {{"/index.html", "i"}, {"/tray.html", "t"}, {"/a.js", "A"}, {"/w.mjs", "W"}, {"/s.css", "S"}},
      {{"/tray.html", {"'sha256-inline'"}}});
  ASSERT_TRUE(table);
  const EmbeddedAssets& assets = **table;
  // Only the .js and .mjs files add a hash; pages and the style sheet don't. Comparing sets leaves
  // the order open.
  const std::set<std::string_view> hashes(assets.script_hashes.begin(), assets.script_hashes.end());
  EXPECT_EQ(hashes, (std::set<std::string_view>{script_hash_source("A"), script_hash_source("W")}));
  EXPECT_TRUE(page_hashes(assets, "/index.html").empty());
  ASSERT_EQ(page_hashes(assets, "/tray.html").size(), 1u);
  EXPECT_EQ(page_hashes(assets, "/tray.html")[0], "'sha256-inline'");
  EXPECT_TRUE(page_hashes(assets, "/a.js").empty());
}

TEST(Assets, DamagedStreamIsNotServed) {
  const std::string stored = brotli_stored("hello");
  // The stream is whole but unpacks to 5 bytes where the entry says 4. The next entry has the
  // right size but lacks the last 3 bytes of its stream. Both give nullopt, not partial data.
  const AssetEntry wrong_size{"/a", stored, 4};
  EXPECT_EQ(decompress(wrong_size), std::nullopt);
  const AssetEntry cut{"/a", std::string_view(stored).substr(0, stored.size() - 3), 5};
  EXPECT_EQ(decompress(cut), std::nullopt);
  const AssetEntry fine{"/a", stored, 5};
  EXPECT_EQ(decompress(fine), "hello");
}

TEST(ScriptHash, MatchesKnownDigest) {
  // SHA-256 of the empty string, base64.
  EXPECT_EQ(script_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

// The test-only catalogue page is built with the client but never shipped.
bool test_only(const std::string& path) {
  // rfind with position 0 can match only at the start, so this is a prefix test: "/catalogue/a.js"
  // matches and "/assets/catalogue.html" doesn't.
  return path.rfind("/catalogue.html", 0) == 0 || path.rfind("/catalogue/", 0) == 0;
}

// The generated tables hold exactly the built web client.
TEST(EmbeddedAssets, HoldEveryBuiltFileUnchanged) {
  const fs::path dist = PELLMORA_WEB_DIST;
  const EmbeddedAssets& assets = embedded_assets();
  std::size_t files = 0;
  // A multiset keeps repeats, so two scripts with the same bytes must appear as two hashes in the
  // table.
  std::multiset<std::string> expected_hashes;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file())
      continue;
    // Turns a file such as assets/a.js below the build folder into the key "/assets/a.js".
    const std::string path = "/" + fs::relative(item.path(), dist).generic_string();
    SCOPED_TRACE(path);
    if (test_only(path)) {
      EXPECT_FALSE(lookup(assets, path));
      continue;
    }
    ++files;
    const std::string bytes = read_file(item.path());
    EXPECT_EQ(lookup(assets, path), bytes);
    if (is_script_path(path))
      expected_hashes.insert(script_hash_source(bytes));
  }
  // Each counted file was found above, so an equal count also rules out extra entries.
  EXPECT_EQ(assets.assets.entries.size(), files);
  EXPECT_EQ(assets.assets.displacements.size(), (files + kKeysPerBucket - 1) / kKeysPerBucket);
  EXPECT_EQ(std::multiset<std::string>(assets.script_hashes.begin(), assets.script_hashes.end()),
            expected_hashes);

  // The boot script is a classic script and needs its hash like the modules.
  ASSERT_TRUE(lookup(assets, "/boot-appearance.js"));
  EXPECT_TRUE(expected_hashes.contains(script_hash_source(*lookup(assets, "/boot-appearance.js"))));

  ASSERT_EQ(assets.pages.entries.size(), 2u);
  for (const char* page : {"/index.html", "/tray.html"}) {
    SCOPED_TRACE(page);
    EXPECT_NE(perfect_find(assets.pages, page), nullptr);
    EXPECT_TRUE(page_hashes(assets, page).empty());
  }
}

TEST(EmbeddedAssets, AreStoredCompressed) {
  const EmbeddedAssets& assets = embedded_assets();
  const AssetEntry* index = find_asset(assets, "/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_NE(index->compressed, *lookup(assets, "/index.html"));
  // The entry's size field is the unpacked length, so fewer stored bytes show that the page really
  // was compressed.
  EXPECT_LT(index->compressed.size(), index->size);
}

} // namespace
} // namespace pellmora
