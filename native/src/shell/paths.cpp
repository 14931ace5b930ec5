/*
 * Works out the program's folders from the environment at each call, without creating or caching
 * them. An XDG variable counts when it holds an absolute path; otherwise the usual folder under
 * the home directory is taken, and without a usable home there is no answer. The executable's
 * folder alone has shared state, an override kept behind a mutex.
 */
#include "shell/paths.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

namespace pellmora::paths {
namespace fs = std::filesystem;
namespace {

std::mutex g_mutex;
fs::path g_exe_dir_override;

std::optional<fs::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    return std::nullopt;
  fs::path p(value);
  // XDG says relative values are invalid and must be ignored.
  if (!p.is_absolute())
    return std::nullopt;
  return p;
}

std::optional<fs::path> xdg(const char* variable, const char* fallback) {
  if (auto p = env_path(variable))
    return p;
  auto h = home();
  if (!h)
    return std::nullopt;
  return *h / fallback;
}

// Reads XDG_DOWNLOAD_DIR from user-dirs.dirs; "$HOME/..." is the only form it writes.
std::optional<fs::path> user_dirs_download() {
  auto config = xdg("XDG_CONFIG_HOME", ".config");
  // Needed even when XDG_CONFIG_HOME is set, because the value in the file may start with $HOME.
  auto h = home();
  if (!config || !h)
    return std::nullopt;
  FILE* f = std::fopen((*config / "user-dirs.dirs").c_str(), "r");
  if (!f)
    return std::nullopt;
  std::optional<fs::path> found;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::string s(line);
    const std::string key = "XDG_DOWNLOAD_DIR=\"";
    // The key must open the line, so commented-out entries are passed over.
    if (s.rfind(key, 0) != 0)
      continue;
    auto end = s.find('"', key.size());
    if (end == std::string::npos)
      break;
    std::string value = s.substr(key.size(), end - key.size());
    // Cuts the five characters of $HOME and puts the home folder in their place: with /home/user,
    // "$HOME/Files" becomes "/home/user/Files".
    if (value.rfind("$HOME", 0) == 0)
      value = h->string() + value.substr(5);
    fs::path p(value);
    if (p.is_absolute() && p != *h)
      found = p;
    // The first complete entry decides, even if its value was refused; later ones are not looked
    // at.
    break;
  }
  std::fclose(f);
  return found;
}

} // namespace

std::optional<fs::path> executable() {
  std::error_code ec;
  // This overload reports failure through the error code, so an unreadable link gives no path
  // instead of an exception.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty())
    return std::nullopt;
  return p;
}

std::optional<fs::path> executable_dir() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_exe_dir_override.empty())
      return g_exe_dir_override;
  }
  auto exe = executable();
  if (!exe)
    return std::nullopt;
  return exe->parent_path();
}

void override_executable_dir(const fs::path& dir) {
  std::lock_guard lock(g_mutex);
  g_exe_dir_override = dir;
}

std::optional<fs::path> home() {
  // An empty or relative HOME counts as unset, by the same test as the XDG variables.
  return env_path("HOME");
}

std::optional<fs::path> config_dir() {
  auto base = xdg("XDG_CONFIG_HOME", ".config");
  if (!base)
    return std::nullopt;
  return *base / kIdentifier;
}

std::optional<fs::path> data_dir() {
  auto base = xdg("XDG_DATA_HOME", ".local/share");
  if (!base)
    return std::nullopt;
  return *base / kIdentifier;
}

std::optional<fs::path> cache_dir() {
  auto base = xdg("XDG_CACHE_HOME", ".cache");
  if (!base)
    return std::nullopt;
  return *base / kIdentifier;
}

std::optional<fs::path> downloads_dir() {
  if (auto p = user_dirs_download())
    return p;
  auto h = home();
  if (!h)
    return std::nullopt;
  return *h / "Downloads";
}

} // namespace pellmora::paths
