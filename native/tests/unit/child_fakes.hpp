#pragma once
// Shared by the tests of child programs: private temporary folders, scoped environment
// variables and the stand-in programs from native/tests/fakes.

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "src/gateway_runner.hpp"
#include "src/paths.hpp"
#include "src/service_owner.hpp"

#include "src/gateway_runner.hpp"
#include "src/paths.hpp"
#include "src/service_owner.hpp"

namespace pellmora::testing {

namespace fs = std::filesystem;

class TempDir {
public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pellmora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return m_path; }
  fs::path operator/(const std::string& name) const { return m_path / name; }

private:
  fs::path m_path;
};

// Sets (or, with nothing, unsets) a variable and puts the old value back when it goes.
class ScopedEnv {
public:
  ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = std::getenv(name))
      m_old = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string m_name;
  std::optional<std::string> m_old;
};

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Copies a stand-in program into dir, keeping its execute permission.
inline fs::path install_fake(const fs::path& dir, const std::string& name,
                             const std::string& as = {}) {
  fs::path target = dir / (as.empty() ? name : as);
  fs::copy_file(fs::path(PELLMORA_FAKES_DIR) / name, target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  return target;
}

// PATH with dir in front, for programs looked up on the inherited search path.
inline std::string path_with(const fs::path& dir) {
  const char* old = std::getenv("PATH");
  return dir.string() + ":" + (old ? old : "/usr/bin:/bin");
}

// Whether a process has ended (gone, or a zombie nobody reaps yet). Waits briefly, since a
// killed process takes a moment to be torn down.
inline bool process_gone(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    std::string stat = read_file(fs::path("/proc") / std::to_string(pid) / "stat");
    if (stat.empty())
      return true;
    auto close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

inline pid_t read_pid(const fs::path& file) {
  for (int i = 0; i < 200; ++i) {
    std::string text = read_file(file);
    if (!text.empty() && text.back() == '\n')
      return static_cast<pid_t>(std::stol(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// The stand-in gateway beside a private "executable folder", with a short time limit and
// the service flag undecided. Answers are files named after the request (see the fake).
class FakeGateway {
public:
  FakeGateway() {
    paths::override_executable_dir(m_dir.path());
    gateway::set_time_limit(std::chrono::milliseconds(5000));
    reset_manages_service_for_tests();
  }
  ~FakeGateway() {
    paths::override_executable_dir({});
    gateway::set_time_limit(std::chrono::milliseconds(60000));
    reset_manages_service_for_tests();
  }
  FakeGateway(const FakeGateway&) = delete;
  FakeGateway& operator=(const FakeGateway&) = delete;

  const fs::path& dir() const { return m_dir.path(); }
  fs::path install() { return install_fake(m_dir.path(), "pellmora-gateway"); }

  // key: "status", "connect", "service-install", ...
  void answer(const std::string& key, const std::string& out, int code = 0,
              const std::string& err = {}) const {
    write_file(m_dir / (key + ".out"), out);
    write_file(m_dir / (key + ".code"), std::to_string(code));
    if (!err.empty())
      write_file(m_dir / (key + ".err"), err);
  }
  void mode(const std::string& key, const std::string& mode) const {
    write_file(m_dir / (key + ".mode"), mode);
  }
  std::string file(const std::string& name) const { return read_file(m_dir / name); }

  // Each call's arguments joined by spaces, in call order.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    std::stringstream log(read_file(m_dir / "calls.log"));
    for (std::string line; std::getline(log, line);) {
      for (auto& c : line) {
        if (c == '\t')
          c = ' ';
      }
      out.push_back(line);
    }
    return out;
  }

private:
  TempDir m_dir;
};

} // namespace pellmora::testing
