#pragma once
// Asset tables built in memory, with the same layout and lookup as the generated one.
// Test fixtures use them to serve pages of their own without a web build.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/assets.hpp"
#include "core/result.hpp"

namespace pellmora {

struct AssetFile {
  std::string path; // beginning with "/"
  std::string bytes;
};

// Every ".html" file becomes a page; `extra_page_hashes` adds inline-script hashes to
// named pages. Script files get their policy hashes as the embed tool computes them.
// Fails on a duplicate path. The descriptor owns every table it points at.
result<std::shared_ptr<const EmbeddedAssets>>
make_asset_table(const std::vector<AssetFile>& files,
                 const std::map<std::string, std::vector<std::string>>& extra_page_hashes = {});

// A valid brotli stream that stores the bytes without compressing them.
std::string brotli_stored(std::string_view bytes);

} // namespace pellmora
