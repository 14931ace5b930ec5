/*
 * Builds a search path by appending folders to the inherited one. tool_path() reads the
 * environment and tool_path_for() does the work from those values. Inherited entries stay first
 * and in their order, so they win a lookup; candidates follow when they exist as folders and
 * same_path() finds no equal entry. same_path() compares text alone, split up by components(), and
 * never touches the disk.
 */
#include "gateway/tool_path.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace pellmora {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value)
    return std::nullopt;
  return std::string(value);
}

// The parts are views into the text given to components(), so that text must outlive this value.
struct Components {
  bool absolute = false;
  std::vector<std::string_view> parts;
  bool operator==(const Components&) const = default;
};

// "/usr//bin/" gives an absolute path of "usr" and "bin", equal to "/usr/bin". "./a" keeps its "."
// and so differs from "a", and ".." is kept as an ordinary part.
Components components(std::string_view p) {
  Components c;
  c.absolute = !p.empty() && p.front() == '/';
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string_view::npos)
      end = p.size();
    std::string_view part = p.substr(start, end - start);
    // "." only counts at the start of a relative path, as it does when paths are walked.
    if (!part.empty() && !(part == "." && (c.absolute || !c.parts.empty())))
      c.parts.push_back(part);
    start = end + 1;
  }
  return c;
}

bool is_folder(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Node versions under nvm, newest name first (names compare byte by byte).
std::vector<std::string> nvm_bins(const fs::path& home) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder sets ec, so the loop doesn't start and the list is empty. An error midway
  // ends it with the names read so far.
  fs::directory_iterator it(home / ".nvm/versions/node", ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(), std::greater<>());
  std::vector<std::string> bins;
  for (const auto& name : names)
    bins.push_back((home / ".nvm/versions/node" / name / "bin").string());
  return bins;
}

} // namespace

bool same_path(std::string_view a, std::string_view b) {
  return components(a) == components(b);
}

std::string tool_path_for(const ToolPathEnv& e) {
  std::vector<std::string> list;
  if (e.path) {
    std::string_view p = *e.path;
    std::size_t start = 0;
    while (start <= p.size()) {
      std::size_t end = p.find(':', start);
      if (end == std::string_view::npos)
        end = p.size();
      list.emplace_back(p.substr(start, end - start));
      start = end + 1;
    }
  }

  std::vector<std::string> candidates;
  // HOME is used whenever it is set, even when empty; the home folders are then left out and
  // USERPROFILE is not tried.
  const std::optional<std::string>& home = e.home ? e.home : e.userprofile;
  // A home that is empty or relative would add folders relative to wherever we run.
  if (home && fs::path(*home).is_absolute()) {
    const fs::path h(*home);
    for (const char* sub :
         {".local/bin", ".claude/local", ".npm-global/bin", ".bun/bin", ".volta/bin"}) {
      candidates.push_back((h / sub).string());
    }
    for (auto& bin : nvm_bins(h))
      candidates.push_back(std::move(bin));
  }
  for (const char* system :
       {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
    candidates.emplace_back(system);
  }

  for (auto& candidate : candidates) {
    if (!is_folder(candidate))
      continue;
    // The list already includes candidates added earlier, so those aren't doubled either. Repeats
    // within the inherited path stay as they are.
    bool known = std::any_of(list.begin(), list.end(),
                             [&](const std::string& entry) { return same_path(entry, candidate); });
    if (!known)
      list.push_back(std::move(candidate));
  }

  std::string joined;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A folder with ":" in its name cannot be written into a search path at all.
    if (list[i].find(':') != std::string::npos)
      return {};
    if (i)
      joined += ':';
    joined += list[i];
  }
  return joined;
}

std::string tool_path() {
  return tool_path_for({env("PATH"), env("HOME"), env("USERPROFILE")});
}

} // namespace pellmora
