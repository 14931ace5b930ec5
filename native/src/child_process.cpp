/*
 * Starts child programs, feeds and drains their standard streams, and turns how they ended into
 * text or an exit record, with the UTF-8 and line helpers needed to read their output. run() ties
 * it together: it spawns the child, starts a reader thread for each output stream, writes the
 * input, polls for the exit and then collects what the readers gathered. One deadline covers all
 * these steps. Each child leads its own process group, so a kill reaches its descendants there
 * too. Failures come back as values, but setting up a reader can throw.
 */
#include "child_process.hpp"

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

// This relies on the GNU strerror_r, which returns the text and may leave the buffer untouched, so
// the returned pointer is what gets used. ENOENT gives "No such file or directory (os error 2)".
std::string os_error(int err) {
  char buffer[256];
  const char* text = strerror_r(err, buffer, sizeof buffer);
  return fill("{} (os error {})", text, err);
}

namespace {

// Length of the valid sequence at s[i], or the negated length of the maximal invalid part.
int utf8_step(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80)
    return 1;
  int need = 0;
  // Only the first continuation byte has a narrower range for some leads. E0 and F0 raise the
  // lower bound to shut out overlong forms; ED lowers the upper bound to shut out surrogates, and
  // F4 to stop at U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0)
      lo = 0xA0;
    if (lead == 0xED)
      hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0)
      lo = 0x90;
    if (lead == 0xF4)
      hi = 0x8F;
  } else {
    return -1;
  }
  // The negated count covers the bytes that were good so far, at least the lead. For E2 82 at the
  // end of the text, k reaches 2 and the result is -2; for ED A0 80 the second byte is already out
  // of range, so it is -1.
  for (int k = 1; k <= need; ++k) {
    if (i + k >= s.size())
      return -k;
    const unsigned char c = byte(i + k);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (c < min || c > max)
      return -k;
  }
  return need + 1;
}

} // namespace

bool valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const int step = utf8_step(bytes, i);
    if (step < 0)
      return false;
    i += static_cast<std::size_t>(step);
  }
  return true;
}

// Each maximal invalid part becomes one U+FFFD, not one per byte: "a", E2 82, "z" turns into "a",
// a single replacement character and "z". Every step is at least one byte long, so the loop ends.
std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const int step = utf8_step(bytes, i);
    if (step > 0) {
      out.append(bytes.substr(i, static_cast<std::size_t>(step)));
      i += static_cast<std::size_t>(step);
    } else {
      out += "\xEF\xBF\xBD";
      i += static_cast<std::size_t>(-step);
    }
  }
  return out;
}

// Needs i < s.size(). It moves i past whatever it read, valid or not, so callers can loop without
// handling the invalid case. E2 82 AC gives 2 << 12 | 2 << 6 | 0x2C, which is U+20AC.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
  const int step = utf8_step(s, i);
  if (step < 0) {
    i += static_cast<std::size_t>(-step);
    return std::nullopt;
  }
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  char32_t c = 0;
  switch (step) {
  case 1:
    c = byte(0);
    break;
  case 2:
    c = (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
    break;
  case 3:
    c = (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    break;
  default:
    c = (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
        (byte(3) & 0x3Fu);
  }
  i += static_cast<std::size_t>(step);
  return c;
}

// These are the code points with Unicode's White_Space property, so the zero-width space U+200B
// does not count.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// One forward pass remembers where the first non-space character starts and where the latest one
// ends: " a b " gives begin 1 and end 4. Invalid bytes count as non-space and are kept. The result
// is a view into the caller's text.
std::string_view trim(std::string_view text) {
  std::size_t begin = 0, end = 0;
  bool seen = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    auto c = next_code_point(text, i);
    if (c && is_white_space(*c))
      continue;
    if (!seen)
      begin = at;
    seen = true;
    end = i;
  }
  return seen ? text.substr(begin, end - begin) : std::string_view();
}

// A final newline does not add an empty line: "a\r\nb\n" gives "a" and "b". A carriage return is
// dropped only in front of a newline, so an unfinished last line keeps its own. The views point
// into text, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos)
      break;
    start = nl + 1;
  }
  return lines;
}

std::optional<std::string> last_nonblank_line(std::string_view text) {
  auto lines = split_lines(text);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string_view t = trim(*it);
    if (!t.empty())
      return std::string(t);
  }
  return std::nullopt;
}

// A name with a slash is returned unchecked, so a wrong one shows up only when it is spawned.
// Otherwise the first executable regular file on the search path wins.
result<fs::path> find_program(const std::string& name, std::string_view search_path) {
  if (name.empty())
    return fail(os_error(ENOENT));
  if (name.find('/') != std::string::npos)
    return fs::path(name);
  int err = ENOENT;
  std::size_t start = 0;
  // The <= lets a trailing colon count as an empty entry: for "/bin:" the second round starts at
  // 5, the size, and looks in the current folder. A wholly empty search path is not searched at
  // all.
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
      // Remembered but not returned yet, since a later folder may hold a file that can be run. If
      // none does, the caller learns that permission was the obstacle and not a missing file.
      err = EACCES;
    }
    start = end + 1;
  }
  return fail(os_error(err));
}

// A wait status packs either an exit code or a signal. On Linux 256 means exit code 1, while 139
// means signal 11 with a core dump, which describe() words as "signal: 11 (SIGSEGV) (core
// dumped)".
Exit Exit::from_wait_status(int status) {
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
  // Close-on-exec keeps both ends out of spawned programs, apart from the copies made by dup2. A
  // child that inherited the write end of its own input would never see end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return fail(os_error(errno));
  return Pipe{unique_fd(fds[0]), unique_fd(fds[1])};
}

// The inherited environment with the spec's variables set on top.
std::vector<std::string> child_environment(const Spec& spec) {
  std::map<std::string, std::string> overrides(spec.env.begin(), spec.env.end());
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    // An entry without "=" is passed on as it stands. Overridden names are skipped here and
    // appended below, so no such name appears twice.
    auto eq = entry.find('=');
    std::string key(entry.substr(0, eq));
    if (eq != std::string_view::npos && overrides.count(key))
      continue;
    out.emplace_back(entry);
  }
  for (const auto& [key, value] : overrides)
    out.push_back(key + "=" + value);
  return out;
}

// Ties the two C objects to a scope, so every early return in spawn() releases them. They are
// initialised in place and must not be copied.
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

// The caller keeps the far end of each piped stream. The child's ends live in the local pipes and
// close on return, which matters: a reader sees end of file only once no process holds the write
// end.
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
  // Group 0 means a new group numbered after the child's own pid, which is why kill(-m_pid) works
  // later. Blocked and ignored signals survive exec, so both are reset here; otherwise the child
  // could start deaf to signals this program blocks or ignores.
  posix_spawnattr_setpgroup(&setup.attr, 0);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  posix_spawnattr_setflags(&setup.attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv_text;
  argv_text.push_back(spec.program.string());
  argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
  // The pointers refer to the strings' own storage, so they are collected only after argv_text has
  // its final size. A later push_back could move the strings and leave them dangling. The same
  // goes for envp.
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
  // posix_spawn returns its error code directly and does not report through errno.
  if (rc != 0)
    return fail(os_error(rc));
  child.m_pid = pid;
  if (in)
    child.m_in = std::move(in->write);
  if (out)
    child.m_out = std::move(out->read);
  if (err)
    child.m_err = std::move(err->read);
  return child;
}

// Setting the source's pid to -1 takes ownership away from it, so its destructor neither kills nor
// waits for the child.
Child::Child(Child&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_reaped(other.m_reaped), m_in(std::move(other.m_in)),
      m_out(std::move(other.m_out)), m_err(std::move(other.m_err)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // A running child already held here is killed and reaped before its pid is overwritten, since
    // nothing could wait for it afterwards.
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

// Three outcomes: an empty optional while the child runs, its Exit once it has ended, or an error
// when it cannot be waited for. The exit is handed out once, because reaping makes the kernel
// forget the child.
std::expected<std::optional<Exit>, std::string> Child::try_wait() {
  if (m_pid <= 0)
    return std::unexpected(os_error(ECHILD));
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0)
      return std::optional<Exit>();
    if (r == m_pid) {
      m_reaped = true;
      return std::optional<Exit>(Exit::from_wait_status(status));
    }
    if (errno == EINTR)
      continue;
    return std::unexpected(os_error(errno));
  }
}

// Does not look at m_reaped: run() calls it after the child itself was reaped, to reach
// grandchildren that still hold the pipes.
void Child::kill_group() {
  if (m_pid > 0)
    ::kill(-m_pid, SIGKILL);
}

// Blocks until the child is gone, which SIGKILL cannot be caught to prevent. Once the child is
// reaped it does nothing, so it can be called again.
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

// ---- Drain ----

struct Drain::State {
  unique_fd fd, wake_read, wake_write;
  std::size_t cap = 0;
  LineFn on_line;
  // Guards done alone. The captured bytes belong to the reader thread until it has been joined,
  // which is why take() joins first.
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  std::string data;    // captured bytes
  std::string partial; // line being assembled

  void consume(const char* bytes, std::size_t n) {
    if (!on_line) {
      // Bytes past the cap are read and dropped, so the child does not block on a full pipe. With
      // a cap of 10 and 8 bytes held, a read of 5 adds 2.
      if (data.size() < cap)
        data.append(bytes, std::min(n, cap - data.size()));
      return;
    }
    partial.append(bytes, n);
    std::size_t start = 0;
    // Lines are passed on with their newline, on the reader thread. After "ab\ncd" the callback
    // gets "ab\n", and "cd" waits for the next read.
    for (std::size_t nl; (nl = partial.find('\n', start)) != std::string::npos; start = nl + 1) {
      on_line(std::string_view(partial).substr(start, nl + 1 - start));
    }
    partial.erase(0, start);
  }

  void read_all() {
    char buffer[8192];
    for (;;) {
      pollfd fds[2] = {{fd.get(), POLLIN, 0}, {wake_read.get(), POLLIN, 0}};
      int n = ::poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      // The stop request is checked before the data, so a stream that never falls silent cannot
      // delay stop(). Output still in the pipe is then left unread.
      if (fds[1].revents)
        break; // asked to stop
      if (!fds[0].revents)
        continue;
      ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN)
          continue;
        break;
      }
      if (got == 0)
        break;
      consume(buffer, static_cast<std::size_t>(got));
    }
    // Text after the last newline still counts as a line. It is delivered without a newline, at
    // end of file and after a stop alike.
    if (on_line && !partial.empty())
      on_line(partial);
  }

  void run() {
    // An exception leaving a thread would end the whole program, so one thrown by the line
    // callback stops here.
    try {
      read_all();
    } catch (...) {
      // A reader that ends abnormally counts as having read nothing.
      data.clear();
    }
    fd.reset();
    std::lock_guard lock(mutex);
    done = true;
    cv.notify_all();
  }
};

Drain::Drain() : m_state(std::make_unique<State>()) {
  m_state->done = true;
}

// An unset descriptor, from a stream that was not piped, gives a drain that is done at once and
// has no thread. The second pipe exists only to wake poll() when stop() is called.
Drain::Drain(unique_fd fd, std::size_t cap, LineFn on_line) : m_state(std::make_unique<State>()) {
  m_state->cap = cap;
  m_state->on_line = std::move(on_line);
  if (!fd) {
    m_state->done = true;
    return;
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category());
  m_state->fd = std::move(fd);
  m_state->wake_read.reset(wake[0]);
  m_state->wake_write.reset(wake[1]);
  // Failing to start the thread is an unrecoverable fault of the caller: let it throw.
  m_thread = std::thread([state = m_state.get()] { state->run(); });
}

Drain Drain::capture(unique_fd fd, std::size_t cap) {
  return Drain(std::move(fd), cap, {});
}

Drain Drain::lines(unique_fd fd, LineFn on_line) {
  return Drain(std::move(fd), 0, std::move(on_line));
}

// The thread holds a plain pointer to the State, which stays at its heap address when the Drain
// moves. A moved-from Drain has no State, hence the null checks in wait_until() and take().
Drain::Drain(Drain&&) noexcept = default;

Drain& Drain::operator=(Drain&& other) noexcept {
  if (this != &other) {
    // The old reader must have ended first: replacing m_state would free the memory it works on,
    // and assigning over a joinable std::thread terminates the program.
    stop();
    m_state = std::move(other.m_state);
    m_thread = std::move(other.m_thread);
  }
  return *this;
}

Drain::~Drain() {
  stop();
}

bool Drain::wait_until(clock::time_point deadline) {
  if (!m_state)
    return true;
  std::unique_lock lock(m_state->mutex);
  return m_state->cv.wait_until(lock, deadline, [&] { return m_state->done; });
}

void Drain::stop() {
  if (!m_thread.joinable())
    return;
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->done) {
      char byte = 1;
      [[maybe_unused]] auto w = ::write(m_state->wake_write.get(), &byte, 1);
    }
  }
  // Joined after the lock is released, because run() needs the same mutex to set done. Holding it
  // here would deadlock.
  m_thread.join();
}

std::string Drain::take() {
  if (!m_state)
    return {};
  // Waits for end of file without a limit, so callers with a deadline must first see wait_until()
  // return true.
  if (m_thread.joinable())
    m_thread.join();
  return std::move(m_state->data);
}

// ---- Whole runs ----

std::expected<void, std::optional<std::string>> write_all(int fd, std::string_view data,
                                                          clock::time_point deadline) {
  if (fd < 0)
    return std::unexpected(os_error(EBADF));
  // Without O_NONBLOCK a write larger than the free room in the pipe would block past the
  // deadline, even though poll() had just reported it writable.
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
    // The extra millisecond stops a busy loop at the end: 0.4 ms left is cut to 0, which would
    // make poll() return at once. With 5000 ms left it waits 1000 and then looks at the deadline
    // again.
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
  // The failed write left a SIGPIPE pending on this thread. It is taken off before the old mask
  // returns, or it would be delivered then. If the caller already blocked SIGPIPE, it stays
  // pending.
  if (broken && !sigismember(&previous, SIGPIPE)) {
    timespec zero{0, 0};
    ::sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (error)
    return std::unexpected(error);
  // An error without text means the deadline passed; run() relies on this to tell a timeout from a
  // failed write.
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
    // A UTF-8 character has at most 4 bytes, so a cut one leaves at most 3. With a cap of 4, "ab"
    // followed by E2 82 fails with one byte removed and gives "ab" with two.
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

// The readers start before any input is written. Otherwise a child that fills its output pipe
// before reading its input would wait for us while we wait for it.
std::expected<Finished, RunError> run(const Spec& spec, const RunOptions& options) {
  const auto started = clock::now();
  const auto deadline = started + options.limit;
  auto spawned = Child::spawn(spec);
  if (!spawned)
    return std::unexpected(RunError{Failure::start, spawned.error()});
  Child child = std::move(*spawned);
  Drain out = start_drain(child.take_stdout(), options.on_stdout_line, options.cap);
  Drain err = start_drain(child.take_stderr(), options.on_stderr_line, options.cap);
  // The child is killed before the readers stop, and the kill waits for it, so no early exit
  // through here leaves a zombie.
  const auto give_up = [&](RunError error) {
    child.kill_and_reap();
    out.stop();
    err.stop();
    return std::unexpected(std::move(error));
  };

  {
    // The scope closes the child's input even when there is none to send; a child reading to end
    // of file would otherwise not finish.
    unique_fd in = child.take_stdin();
    if (options.input) {
      auto wrote = write_all(in.get(), *options.input, deadline);
      in.reset();
      if (!wrote && !wrote.error())
        return give_up({Failure::timeout, {}});
      // Without kill_on_write_failure a failed write is ignored: a program may well exit without
      // reading all its input, and its exit status then tells the outcome.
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
    // Checked after try_wait(), so a child that has already ended is not reported as a timeout
    // here.
    if (clock::now() - started > options.limit)
      return give_up({Failure::timeout, {}});
    std::this_thread::sleep_for(options.poll);
  }

  // The limit covers draining too: a grandchild holding the pipes must not hang the run.
  if (!out.wait_until(deadline) || !err.wait_until(deadline)) {
    child.kill_group();
    out.stop();
    err.stop();
    return std::unexpected(RunError{Failure::timeout, {}});
  }
  // Both readers are done by now, so the joins inside take() return promptly. A stream handled
  // line by line captured nothing and gives an empty string.
  Finished finished;
  finished.out = stream_text(out.take(), options.cap);
  finished.err = stream_text(err.take(), options.cap);
  finished.exit = exit;
  return finished;
}

} // namespace pellmora::child
