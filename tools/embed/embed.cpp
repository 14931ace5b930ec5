// pellmora-embed <web/dist> <output.cpp>
//
// Turns the built web client into a C++ source: every file brotli-compressed into a
// perfect-hash map, the content-security-policy hashes of the script files and the
// per-page hash map. The output depends only on the folder's contents, so two builds of
// the same client produce the same source.

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/asset_kinds.hpp"
#include "core/perfect_hash.hpp"

namespace fs = std::filesystem;

namespace {

struct File {
  std::string path; // "/assets/main-1a2b3c4d.js"
  std::string bytes;
  std::string compressed;
};

[[noreturn]] void die(const std::string& message) {
  std::cerr << "pellmora-embed: " << message << "\n";
  std::exit(1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    die("couldn't read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<File> collect(const fs::path& root) {
  std::vector<File> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; it != end; it.increment(ec)) {
    if (ec)
      die("couldn't list " + root.string() + ": " + ec.message());
    if (!it->is_regular_file())
      continue;
    const std::string relative = fs::relative(it->path(), root).generic_string();
    files.push_back({"/" + relative, read_file(it->path()), {}});
  }
  if (ec)
    die("couldn't list " + root.string() + ": " + ec.message());
  std::sort(files.begin(), files.end(),
            [](const File& a, const File& b) { return a.path < b.path; });
  return files;
}

void compress(File& file) {
  std::size_t size = BrotliEncoderMaxCompressedSize(file.bytes.size());
  if (size == 0)
    size = file.bytes.size() + 1024;
  file.compressed.resize(size);
  const auto mode = file.path.ends_with(".woff2") ? BROTLI_MODE_FONT : BROTLI_MODE_GENERIC;
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode, file.bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(file.bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(file.compressed.data()))) {
    die("couldn't compress " + file.path);
  }
  file.compressed.resize(size);
}

// Quality 11 is slow per file, so files are spread over the machine's cores.
void compress_all(std::vector<File>& files) {
  std::atomic<std::size_t> next{0};
  const unsigned workers = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(),
                                                           static_cast<unsigned>(files.size())));
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < files.size(); i = next++)
        compress(files[i]);
    });
  }
  for (auto& t : pool)
    t.join();
}

// String literals compile far faster than brace lists of numbers. Octal escapes always
// take three digits, so a following digit is never read as part of one; "?" is escaped
// so no pair of them looks like a trigraph to the compiler.
void write_literal(std::ostream& out, std::string_view bytes) {
  constexpr std::size_t kLine = 96;
  std::string line;
  out << "\n    \"";
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\' && c != '?') {
      line += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", u);
      line += escaped;
    }
    if (line.size() >= kLine) {
      out << line << "\"\n    \"";
      line.clear();
    }
  }
  out << line << "\"";
}

std::string as_literal(std::string_view text) {
  std::ostringstream out;
  write_literal(out, text);
  std::string s = out.str();
  return s.substr(s.find('"'));
}

std::vector<std::string_view> keys_of(const std::vector<std::string>& paths) {
  return {paths.begin(), paths.end()};
}

pellmora::PerfectHashLayout layout_of(const std::vector<std::string>& paths) {
  const auto keys = keys_of(paths);
  auto layout = pellmora::build_perfect_hash(keys);
  if (!layout)
    die(layout.error());
  return std::move(*layout);
}

void write_displacements(std::ostream& out, std::string_view name,
                         const pellmora::PerfectHashLayout& layout) {
  out << "constexpr pellmora::Displacement " << name << "[] = {";
  for (const auto& d : layout.displacements)
    out << "{" << d.d1 << "u, " << d.d2 << "u}, ";
  out << "};\n";
}

std::string generate(const std::vector<File>& files) {
  std::vector<std::string> paths, pages, hashes;
  for (const auto& f : files) {
    paths.push_back(f.path);
    if (pellmora::is_html_path(f.path))
      pages.push_back(f.path);
    if (pellmora::is_script_path(f.path))
      hashes.push_back(pellmora::script_hash_source(f.bytes));
  }
  const auto asset_layout = layout_of(paths);
  const auto page_layout = layout_of(pages);

  std::ostringstream out;
  out << "// Generated by pellmora-embed from the built web client. Do not edit.\n"
         "#include \"core/assets.hpp\"\n\n"
         "namespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << "// " << files[i].path << "\nconstexpr char k_data_" << i << "[] =";
    write_literal(out, files[i].compressed);
    out << ";\n\n";
  }

  out << "constexpr pellmora::AssetEntry k_entries[] = {\n";
  for (const std::size_t i : asset_layout.order) {
    out << "    {" << as_literal(files[i].path) << ", {k_data_" << i << ", sizeof k_data_" << i
        << " - 1}, " << files[i].bytes.size() << "u},\n";
  }
  out << "};\n";
  write_displacements(out, "k_displacements", asset_layout);

  out << "constexpr std::string_view k_script_hashes[] = {\n";
  for (const auto& h : hashes)
    out << "    " << as_literal(h) << ",\n";
  if (hashes.empty())
    out << "    {},\n";
  out << "};\n";

  // Both pages carry no inline script, so every per-page list is empty.
  out << "constexpr pellmora::PageHashes k_pages[] = {\n";
  for (const std::size_t i : page_layout.order)
    out << "    {" << as_literal(pages[i]) << ", {}},\n";
  out << "};\n";
  write_displacements(out, "k_page_displacements", page_layout);

  out << "\nconstexpr pellmora::EmbeddedAssets k_assets{\n"
      << "    {k_entries, k_displacements, " << asset_layout.key << "ull},\n"
      << "    std::span<const std::string_view>(k_script_hashes, " << hashes.size() << "),\n"
      << "    {k_pages, k_page_displacements, " << page_layout.key << "ull},\n"
      << "};\n\n"
      << "}  // namespace\n\n"
      << "const pellmora::EmbeddedAssets& pellmora::embedded_assets() { return k_assets; }\n";
  return out.str();
}

// Written whole through a temporary file so a failed run never leaves half a source.
void write_output(const fs::path& target, const std::string& text) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  const fs::path temporary = target.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out)
      die("couldn't write " + temporary.string());
  }
  fs::rename(temporary, target, ec);
  if (ec)
    die("couldn't write " + target.string() + ": " + ec.message());
}

} // namespace

int main(int argc, char** argv) {
  // Usage: pellmora-embed [--skip <path prefix>]... <web/dist> <output.cpp>
  std::vector<std::string> skip;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--skip" && i + 1 < argc)
      skip.push_back(argv[++i]);
    else
      positional.push_back(arg);
  }
  if (positional.size() != 2)
    die("usage: pellmora-embed [--skip <path prefix>]... <web/dist> <output.cpp>");
  const fs::path root = positional[0];
  if (!fs::is_directory(root)) {
    die(root.string() + " is not a folder; build the web client first (cd web && npm run build)");
  }
  auto files = collect(root);
  // Pages built only for tests stay out of the program.
  std::erase_if(files, [&](const File& f) {
    return std::any_of(skip.begin(), skip.end(),
                       [&](const std::string& prefix) { return f.path.rfind(prefix, 0) == 0; });
  });
  const bool has_index = std::any_of(files.begin(), files.end(),
                                     [](const File& f) { return f.path == "/index.html"; });
  if (!has_index)
    die(root.string() + " has no index.html; build the web client first");
  compress_all(files);
  write_output(positional[1], generate(files));
  return 0;
}
