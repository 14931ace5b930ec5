#pragma once
// Small fixtures shared by the keep-awake tests: temporary folders, environment
// overrides and a fake power-supply tree.

#include <stdlib.h>
#include <time.h>

#include <sys/types.h>

#include <chrono>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pellmora::testing {

// A fresh folder under the temporary folder, removed with everything in it.
class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pellmora-ka-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

// Sets an environment variable for the life of the value, then restores it.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = ::getenv(name))
      m_old = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
    ::tzset();
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
    ::tzset();
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string m_name;
  std::optional<std::string> m_old;
};

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::optional<std::string> read_text(const std::filesystem::path& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in)
      return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return std::nullopt; // a folder, or a process that ended while we read it
  }
}

// One entry of a fake "/sys/class/power_supply": attribute files by name.
inline void add_supply(const std::filesystem::path& root, const std::string& name,
                       std::initializer_list<std::pair<const char*, const char*>> attributes) {
  std::filesystem::create_directories(root / name);
  for (const auto& [file, text] : attributes)
    write_text(root / name / file, text);
}

// Polls until done() holds; false after a generous limit. Only for waiting on other
// processes and threads, never for timing.
inline bool wait_until(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Processes of a group that have not ended (zombies waiting for their reaper don't count).
inline std::vector<pid_t> live_members(pid_t group) {
  std::vector<pid_t> found;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const auto name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    auto stat = read_text(e.path() / "stat");
    if (!stat)
      continue;
    auto close = stat->rfind(')');
    if (close == std::string::npos || close + 2 > stat->size())
      continue;
    std::istringstream rest(stat->substr(close + 2));
    char state = 0;
    long ppid = 0, pgrp = 0;
    rest >> state >> ppid >> pgrp;
    if (pgrp == group && state != 'Z' && state != 'X')
      found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

// The stand-in systemd-inhibit's log: one entry per start, its process id first, then
// its arguments.
inline std::vector<std::vector<std::string>> inhibitor_starts(const std::filesystem::path& log) {
  std::vector<std::vector<std::string>> starts;
  std::istringstream in(read_text(log).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream fields(line);
    while (std::getline(fields, part, '\t'))
      parts.push_back(part);
    starts.push_back(std::move(parts));
  }
  return starts;
}

} // namespace pellmora::testing
