#include "layer/plugins/process.hpp"

#include <glib.h>

#include "core/text.hpp"
#include "layer/gobject.hpp"
#include "layer/plugins/files.hpp"

namespace pellmora::plugins::process {

std::optional<std::filesystem::path> executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || path.empty())
    return std::nullopt;
  return path;
}

std::vector<std::string> arguments() {
  std::vector<std::string> out;
  auto text = files::read_text("/proc/self/cmdline");
  if (!text)
    return out;
  std::size_t start = 0;
  while (start < text->size()) {
    auto end = text->find('\0', start);
    if (end == std::string::npos)
      end = text->size();
    out.push_back(text->substr(start, end - start));
    start = end + 1;
  }
  return out;
}

result<> spawn_detached(const std::filesystem::path& program,
                        const std::vector<std::string>& argv) {
  // With FILE_AND_ARGV_ZERO the first entry is the file to run and the rest is its argv.
  std::string file = program.string();
  std::vector<char*> args{file.data(),
                          argv.empty() ? file.data() : const_cast<char*>(argv[0].c_str())};
  for (std::size_t i = 1; i < argv.size(); ++i)
    args.push_back(const_cast<char*>(argv[i].c_str()));
  args.push_back(nullptr);
  GError* raw = nullptr;
  // Without DO_NOT_REAP_CHILD GLib starts the program through an intermediate child, so
  // the new copy is adopted by the system and never becomes a zombie of ours.
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_FILE_AND_ARGV_ZERO), nullptr, nullptr,
                     nullptr, &raw)) {
    layer::Error error(raw);
    return fail(fill("couldn't start {}: {}", program.string(), error ? error->message : ""));
  }
  return {};
}

} // namespace pellmora::plugins::process
