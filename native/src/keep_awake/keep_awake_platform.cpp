#include "keep_awake/keep_awake_platform.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/text.hpp"
#include "gateway/child_process.hpp"

extern char** environ;

namespace pellmora::keep_awake::platform {
namespace {

// posix_spawn's attributes and file actions, released however take() ends.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::string trimmed(std::string s) {
  const char* space = " \t\n\r\v\f";
  auto first = s.find_first_not_of(space);
  if (first == std::string::npos)
    return {};
  auto last = s.find_last_not_of(space);
  return s.substr(first, last - first + 1);
}

// A power-supply attribute: the file's whole text, trimmed; empty when unreadable.
std::string attribute(const std::filesystem::path& entry, const char* name) {
  return trimmed(read_whole_file(entry / name).value_or(""));
}

} // namespace

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt; // a folder, or a failing device
    }
    if (n == 0)
      break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::vector<std::string> Hold::arguments(const std::string& why, pid_t self) {
  return {"--what=idle:sleep",
          "--who=Pellmora",
          "--why=" + why,
          "--mode=block",
          "sh",
          "-c",
          fill("while kill -0 {} 2>/dev/null; do sleep 15; done", static_cast<uint32_t>(self))};
}

result<Hold> Hold::take(bool /*keep_display*/, const std::string& why, const std::string& program) {
  std::vector<std::string> args = arguments(why, ::getpid());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  // Its own process group, so dropping the hold can end the shell loop under it too.
  posix_spawnattr_setpgroup(&setup.attr, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawnattr_setflags(&setup.attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  // Nothing else of ours leaks into a process that may outlive us by 15 seconds.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  if (rc != 0)
    return fail(fill("Couldn't start systemd-inhibit: {}", child::os_error(rc)));
  return Hold(pid);
}

Hold::Hold(Hold&& other) noexcept : m_pid(other.m_pid) {
  other.m_pid = -1;
}

Hold& Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    end();
    m_pid = other.m_pid;
    other.m_pid = -1;
  }
  return *this;
}

Hold::~Hold() {
  end();
}

bool Hold::running() {
  if (m_pid <= 0)
    return false;
  siginfo_t info{};
  // WNOWAIT leaves it a zombie, so its id (and its group's) cannot be reused before
  // the group is cleared below.
  int rc = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT);
  if (rc == 0 && info.si_pid == 0)
    return true;
  if (rc == 0) {
    end();
  } else {
    m_pid = -1; // not ours to reap any more; nothing safe left to signal
  }
  return false;
}

void Hold::end() {
  if (m_pid <= 0)
    return;
  // Errors (the process already ended) are of no interest here.
  ::kill(-m_pid, SIGKILL);
  ::kill(m_pid, SIGKILL);
  reap(m_pid);
  m_pid = -1;
}

std::optional<bool> on_battery(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::directory_iterator it(root, ec);
  if (ec)
    return std::nullopt;
  bool adapter_online = false, adapter_seen = false, battery_discharging = false;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto entry = it->path();
    const std::string type = attribute(entry, "type");
    if (type == "Battery") {
      if (attribute(entry, "status") == "Discharging")
        battery_discharging = true;
    } else if (type == "Mains" || type == "USB") {
      if (attribute(entry, "online") == "1")
        adapter_online = true;
      adapter_seen = true;
    }
  }
  if (adapter_online)
    return false;
  if (adapter_seen || battery_discharging)
    return true;
  return std::nullopt;
}

} // namespace pellmora::keep_awake::platform
