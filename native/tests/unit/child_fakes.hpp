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

#include "gateway/gateway_runner.hpp"
#include "gateway/service_owner.hpp"
#include "shell/paths.hpp"
#include "speech/speech_download.hpp"
#include "speech/speech_models.hpp"
#include "speech/speech_transcribe.hpp"

#include "gateway/gateway_runner.hpp"
#include "gateway/service_owner.hpp"
#include "shell/paths.hpp"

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

// Everything speech touches, in private folders: the data folder (XDG_DATA_HOME), the
// temporary folder, an executable folder for whisper-cli, a search path whose first folder
// holds the stand-in curl and ffmpeg, and a catalogue of two small models that the stand-in
// curl serves from a source folder.
class SpeechHome {
public:
  SpeechHome()
      : m_xdg("XDG_DATA_HOME", m_data.path().string()), m_tmpdir("TMPDIR", m_tmp.path().string()),
        m_path("PATH", path_with(m_bin.path())) {
    paths::override_executable_dir(m_exe.path());
    install_fake(m_bin.path(), "curl");
    install_fake(m_bin.path(), "ffmpeg");
    catalogue(std::string(3000, 'b'), std::string(5000, 's'));
  }
  ~SpeechHome() {
    paths::override_executable_dir({});
    speech::set_catalogue({});
    speech::set_time_limit(std::chrono::milliseconds(600000));
  }
  SpeechHome(const SpeechHome&) = delete;
  SpeechHome& operator=(const SpeechHome&) = delete;

  fs::path models() const { return m_data.path() / "app.pellmora.desktop" / "models"; }
  const fs::path& exe() const { return m_exe.path(); }
  const fs::path& bin() const { return m_bin.path(); }
  const fs::path& tmp() const { return m_tmp.path(); }
  // The file the stand-in curl serves for a model file name, and its steering files.
  fs::path source(const std::string& file) const { return m_source.path() / file; }

  // "base" (ggml-base.bin) and "small" (ggml-small.bin) with these contents.
  void catalogue(const std::string& base, const std::string& small) {
    write_file(source("ggml-base.bin"), base);
    write_file(source("ggml-small.bin"), small);
    speech::set_catalogue(
        {{{"base", "ggml-base.bin", digest(source("ggml-base.bin")), base.size()},
          {"small", "ggml-small.bin", digest(source("ggml-small.bin")), small.size()}},
         "file://" + m_source.path().string() + "/{}"});
  }
  // Puts the catalogue's file for a model into the models folder, as a finished download would.
  void put_model(const std::string& file) const {
    fs::create_directories(models());
    fs::copy_file(source(file), models() / file, fs::copy_options::overwrite_existing);
  }
  void install_whisper() const { install_fake(m_exe.path(), "whisper-cli"); }
  // Scratch folders left in the temporary folder.
  std::size_t scratch_left() const {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(m_tmp.path())) {
      if (entry.path().filename().string().starts_with("pellmora-clip-"))
        ++n;
    }
    return n;
  }

private:
  static std::string digest(const fs::path& file) { return speech::sha256_of(file, {}).value(); }
  TempDir m_data, m_tmp, m_exe, m_bin, m_source;
  ScopedEnv m_xdg, m_tmpdir, m_path;
};

} // namespace pellmora::testing
