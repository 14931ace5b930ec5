/*
 * Starts programs directly, without a shell, and holds on to each until it is reaped or let go.
 * run() is the whole path: Child::spawn wires the streams, a drain per output stream starts
 * reading, the input is written, try_wait is polled for the exit, and the drained bytes become
 * text. One deadline covers these steps. The drains must start before the input is written, since
 * a child stuck on a full output pipe would stop reading its input.
 */
#include "gateway/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "core/text.hpp"

extern char** environ;

namespace pellmora::child {
namespace fs = std::filesystem;

result<fs::path> find_program(const std::string& name, std::string_view search_path) {
  if (name.empty())
    return fail(os_error(ENOENT));
  if (name.find('/') != std::string::npos)
    return fs::path(name);
  // Stays ENOENT unless a matching file without execute permission is met; the search goes on
  // after such a file.
  int err = ENOENT;
  std::size_t start = 0;
  // The "<=" lets a trailing colon count as one last empty entry: for "/bin:" the first pass sets
  // start to 5, which equals the size, and the second pass looks in the current folder.
  while (!search_path.empty() && start <= search_path.size()) {
    std::size_t end = search_path.find(':', start);
    if (end == std::string_view::npos)
      end = search_path.size();
    const std::string_view entry = search_path.substr(start, end - start);
    // An empty entry names the current folder, as it does for exec.
    fs::path candidate = (entry.empty() ? fs::path(".") : fs::path(entry)) / name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (::access(candidate.c_str(), X_OK) == 0)
        return candidate;
      err = EACCES;
    }
    start = end + 1;
  }
  return fail(os_error(err));
}

Exit Exit::from_wait_status(int status) {
  // waitpid packs both cases into one number: 0x0200 gives exit code 2, and 9 gives signal 9. The
  // code and signal macros mean something only after the matching test.
  Exit e;
  if (WIFEXITED(status)) {
    e.exited = true;
    e.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    e.signal = WTERMSIG(status);
    e.core_dumped = WCOREDUMP(status);
  }
  return e;
}

std::string Exit::describe() const {
  if (exited)
    return fill("exit status: {}", code);
  std::string text = fill("signal: {}", signal);
  if (const char* name = sigabbrev_np(signal))
    text += fill(" (SIG{})", name);
  if (core_dumped)
    text += " (core dumped)";
  return text;
}

unique_fd& unique_fd::operator=(unique_fd&& other) noexcept {
  if (this != &other)
    reset(other.release());
  return *this;
}

void unique_fd::reset(int fd) {
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = fd;
}

namespace {

struct Pipe {
  unique_fd read, write;
};

result<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return fail(os_error(errno));
  return Pipe{unique_fd(fds[0]), unique_fd(fds[1])};
}

// The inherited environment with the run's own variables set on top.
std::vector<std::string> child_environment(const Spec& spec) {
  std::map<std::string, std::string> overrides(spec.env.begin(), spec.env.end());
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    auto eq = entry.find('=');
    std::string key(entry.substr(0, eq));
    // With PATH=/usr/bin inherited and PATH set to /opt/bin in the spec, the inherited entry is
    // skipped and PATH=/opt/bin is appended once below. Entries without "=" are passed through.
    if (eq != std::string_view::npos && overrides.count(key))
      continue;
    out.emplace_back(entry);
  }
  for (const auto& [key, value] : overrides)
    out.push_back(key + "=" + value);
  return out;
}

// Owns the two spawn objects so that an early return in spawn still destroys them. A copy would
// destroy them twice.
class SpawnSetup {
public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

} // namespace

result<Child> Child::spawn(const Spec& spec) {
  Child child;
  SpawnSetup setup;
  std::optional<Pipe> in, out, err;
  const auto wire = [&](Spec::Stream kind, int target, std::optional<Pipe>& pipe,
                        bool child_reads) -> result<void> {
    if (kind == Spec::Stream::null) {
      posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null",
                                       child_reads ? O_RDONLY : O_WRONLY, 0);
      return {};
    }
    auto made = make_pipe();
    if (!made)
      return fail(made.error());
    pipe = std::move(*made);
    // The duplicate at the target number loses close-on-exec and survives into the program, while
    // the original pipe ends close there.
    posix_spawn_file_actions_adddup2(&setup.actions,
                                     child_reads ? pipe->read.get() : pipe->write.get(), target);
    return {};
  };
  if (auto r = wire(spec.in, 0, in, true); !r)
    return fail(r.error());
  if (auto r = wire(spec.out, 1, out, false); !r)
    return fail(r.error());
  if (auto r = wire(spec.err, 2, err, false); !r)
    return fail(r.error());

  // Own process group, so the whole tree can be killed; clean signal state.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Group 0 makes the child the leader of a new group numbered like its own pid, which is why the
  // kills below can address the group as -m_pid.
  posix_spawnattr_setpgroup(&setup.attr, 0);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  posix_spawnattr_setflags(&setup.attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv_text;
  argv_text.push_back(spec.program.string());
  argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
  // These pointers reach into the strings, so argv_text must be complete first: growing it later
  // could move them. The same holds for env_text.
  std::vector<char*> argv;
  for (auto& a : argv_text)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = child_environment(spec);
  std::vector<char*> envp;
  for (auto& e : env_text)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, spec.program.c_str(), &setup.actions, &setup.attr, argv.data(),
                         envp.data());
  if (rc != 0)
    return fail(os_error(rc));
  child.m_pid = pid;
  // Only our ends move into the child object. The child's ends close when the local pipes go out
  // of scope; a write end left open here would keep the drain from ever seeing the end of the
  // output.
  if (in)
    child.m_in = std::move(in->write);
  if (out)
    child.m_out = std::move(out->read);
  if (err)
    child.m_err = std::move(err->read);
  return child;
}

Child::Child(Child&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_reaped(other.m_reaped), m_in(std::move(other.m_in)),
      m_out(std::move(other.m_out)), m_err(std::move(other.m_err)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The old child has to go before its pid is overwritten, or nothing would reap it.
    if (m_pid > 0 && !m_reaped)
      kill_and_reap();
    m_pid = std::exchange(other.m_pid, -1);
    m_reaped = other.m_reaped;
    m_in = std::move(other.m_in);
    m_out = std::move(other.m_out);
    m_err = std::move(other.m_err);
  }
  return *this;
}

Child::~Child() {
  if (m_pid > 0 && !m_reaped)
    kill_and_reap();
}

std::expected<std::optional<Exit>, std::string> Child::try_wait() {
  if (m_pid <= 0)
    return std::unexpected(os_error(ECHILD));
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0)
      return std::optional<Exit>();
    // The exit can be collected only once: the kernel forgets the child here, so a later call
    // gives an error.
    if (r == m_pid) {
      m_reaped = true;
      return std::optional<Exit>(Exit::from_wait_status(status));
    }
    if (errno == EINTR)
      continue;
    return std::unexpected(os_error(errno));
  }
}

void Child::kill_group() {
  if (m_pid > 0)
    ::kill(-m_pid, SIGKILL);
}

void Child::kill_and_reap() {
  if (m_pid <= 0)
    return;
  if (!m_reaped) {
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL); // in case it left its group
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
  }
}

// Whole runs.

std::expected<void, std::optional<std::string>> write_all(int fd, std::string_view data,
                                                          clock::time_point deadline) {
  if (fd < 0)
    return std::unexpected(os_error(EBADF));
  // In non-blocking mode a large write takes what fits and returns, instead of stalling past the
  // deadline. The flag stays set afterwards.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0)
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);

  // A reader that went away must give an error here, not end the whole program.
  sigset_t pipe_set, previous;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &previous);
  std::optional<std::string> error;
  bool timed_out = false;
  bool broken = false;
  while (!data.empty()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() < 0) {
      timed_out = true;
      break;
    }
    pollfd p{fd, POLLOUT, 0};
    // The extra millisecond makes up for rounding down, and 1000 caps one wait: 250 ms left polls
    // for 251, while 5000 ms left polls for 1000 and then looks at the clock again.
    int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
    if (n < 0 && errno != EINTR) {
      error = os_error(errno);
      break;
    }
    if (n <= 0)
      continue;
    ssize_t wrote = ::write(fd, data.data(), data.size());
    if (wrote < 0) {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      broken = errno == EPIPE;
      error = os_error(errno);
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(wrote));
  }
  // The failed write left a SIGPIPE pending. It is taken off before the old mask returns, or it
  // would be delivered at that moment. A caller that already blocked SIGPIPE does not need this.
  if (broken && !sigismember(&previous, SIGPIPE)) {
    timespec zero{0, 0};
    ::sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // Text in the error means a system failure, an empty optional means the deadline passed; run()
  // tells the two apart this way.
  if (error)
    return std::unexpected(error);
  if (timed_out)
    return std::unexpected(std::optional<std::string>());
  return {};
}

namespace {

// Captured bytes as text: invalid UTF-8 gives nothing, but a cut at the cap in the middle
// of a character does not spoil the rest.
std::string stream_text(std::string bytes, std::size_t cap) {
  if (valid_utf8(bytes))
    return bytes;
  if (bytes.size() >= cap) {
    // A UTF-8 character has at most four bytes, so a cut leaves at most three stray ones. With a
    // cap of 8 and the last two bytes beginning a three-byte character, back = 2 returns the first
    // 6 bytes.
    for (int back = 1; back <= 3 && back <= static_cast<int>(bytes.size()); ++back) {
      std::string_view head(bytes.data(), bytes.size() - back);
      if (valid_utf8(head))
        return std::string(head);
    }
  }
  return {};
}

Drain start_drain(unique_fd fd, const Drain::LineFn& on_line, std::size_t cap) {
  if (on_line)
    return Drain::lines(std::move(fd), on_line);
  return Drain::capture(std::move(fd), cap);
}

} // namespace

std::expected<Finished, RunError> run(const Spec& spec, const RunOptions& options) {
  const auto started = clock::now();
  const auto deadline = started + options.limit;
  auto spawned = Child::spawn(spec);
  if (!spawned)
    return std::unexpected(RunError{Failure::start, spawned.error()});
  Child child = std::move(*spawned);
  Drain out = start_drain(child.take_stdout(), options.on_stdout_line, options.cap);
  Drain err = start_drain(child.take_stderr(), options.on_stderr_line, options.cap);
  // stop() joins the reader threads, so no line callback runs after run() has returned.
  const auto give_up = [&](RunError error) {
    child.kill_and_reap();
    out.stop();
    err.stop();
    return std::unexpected(std::move(error));
  };

  {
    // Held in a block of its own so that standard input closes at its end even when there is no
    // input; a child that reads to the end of its input would wait otherwise.
    unique_fd in = child.take_stdin();
    if (options.input) {
      auto wrote = write_all(in.get(), *options.input, deadline);
      in.reset();
      if (!wrote && !wrote.error())
        return give_up({Failure::timeout, {}});
      if (!wrote && options.kill_on_write_failure) {
        return give_up({Failure::write, *wrote.error()});
      }
    }
  }

  Exit exit;
  for (;;) {
    auto state = child.try_wait();
    if (!state) {
      // Not ours to kill any more: whatever runs under that number may be another program.
      child.release();
      out.stop();
      err.stop();
      return std::unexpected(RunError{Failure::lost, state.error()});
    }
    if (*state) {
      exit = **state;
      break;
    }
    // Checked after try_wait, so a child that ended during the last sleep is not reported here as
    // timed out.
    if (clock::now() - started > options.limit)
      return give_up({Failure::timeout, {}});
    std::this_thread::sleep_for(options.poll);
  }

  // The limit covers draining too: a grandchild holding the pipes must not hang the run.
  if (!out.wait_until(deadline) || !err.wait_until(deadline)) {
    // The child itself is already reaped, so kill_and_reap would send nothing; this reaches the
    // group members that still hold the pipes.
    child.kill_group();
    out.stop();
    err.stop();
    return std::unexpected(RunError{Failure::timeout, {}});
  }
  Finished finished;
  finished.out = stream_text(out.take(), options.cap);
  finished.err = stream_text(err.take(), options.cap);
  finished.exit = exit;
  return finished;
}

} // namespace pellmora::child
