#pragma once
// Child programs owned by a value: started in a process group of their own, their output
// drained by one thread per stream, polled, and killed and reaped with their group when the
// owner gives up on them or goes away. Used by the gateway runner, speech, the model
// download and the WSL set-up scripts.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/result.hpp"

namespace pellmora::child {

using clock = std::chrono::steady_clock;

// Output kept per captured stream; the rest is read and dropped so the child never blocks.
inline constexpr std::size_t kDefaultCaptureCap = 16u * 1024u * 1024u;

// The system's error text as the Parts quote it: description and error number.
std::string os_error(int err);

// Bytes that are valid UTF-8 stay as they are; anything else yields nothing.
bool valid_utf8(std::string_view bytes);
// Decodes UTF-8, replacing every invalid sequence with U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// The code point at s[i], advancing i; nothing (and i past the bad bytes) when invalid.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i);
// Unicode White_Space.
bool is_white_space(char32_t c);
// Without leading and trailing Unicode white space.
std::string_view trim(std::string_view text);
// Lines end at "\n", a "\r" just before it is dropped; a last line without "\n" counts.
std::vector<std::string_view> split_lines(std::string_view text);
// The last line that is not blank, trimmed; nothing when every line is blank.
std::optional<std::string> last_nonblank_line(std::string_view text);

// Looks a program name up in a PATH-style text as exec would; a name with "/" is used as is.
// Gives the path to start, or the system's error text when nothing runnable is found.
result<std::filesystem::path> find_program(const std::string& name, std::string_view search_path);

// How a child ended.
struct Exit {
  bool exited = false; // false: ended by a signal
  int code = 0;        // exit code when exited
  int signal = 0;      // signal number otherwise
  bool core_dumped = false;

  static Exit from_wait_status(int status);
  bool success() const { return exited && code == 0; }
  // "exit status: 2", "signal: 9 (SIGKILL)", "signal: 11 (SIGSEGV) (core dumped)".
  std::string describe() const;
};

// A file descriptor that closes itself.
class unique_fd {
public:
  unique_fd() = default;
  explicit unique_fd(int fd) : m_fd(fd) {}
  unique_fd(unique_fd&& other) noexcept : m_fd(other.release()) {}
  unique_fd& operator=(unique_fd&& other) noexcept;
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;
  ~unique_fd() { reset(); }

  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  int release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  void reset(int fd = -1);

private:
  int m_fd = -1;
};

// What to start. No shell, no quoting: arguments go over unchanged.
struct Spec {
  enum class Stream { null, pipe };

  std::filesystem::path program; // a path; use find_program for bare names
  std::vector<std::string> args; // without the program itself
  // Set in the child's environment on top of the inherited one (PATH, for instance).
  std::vector<std::pair<std::string, std::string>> env;
  Stream in = Stream::null;
  Stream out = Stream::pipe;
  Stream err = Stream::pipe;
};

// A started child. Dropping it while the child may still run kills its process group and
// reaps it.
class Child {
public:
  // Error: the system's error text.
  static result<Child> spawn(const Spec& spec);

  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return m_pid; }
  unique_fd take_stdin() { return std::move(m_in); }
  unique_fd take_stdout() { return std::move(m_out); }
  unique_fd take_stderr() { return std::move(m_err); }

  // Non-blocking: the exit once it has ended, nothing while it runs, or the system's error
  // text when asking fails.
  std::expected<std::optional<Exit>, std::string> try_wait();
  // Kills the whole process group and reaps the child; failures are ignored.
  void kill_and_reap();
  // Kills whatever is left of the process group (grandchildren holding our pipes).
  void kill_group();
  // Forgets the child without killing it (it can no longer be tracked).
  void release() { m_pid = -1; }

private:
  Child() = default;
  pid_t m_pid = -1;
  bool m_reaped = false;
  unique_fd m_in, m_out, m_err;
};

// Reads one stream to its end on a thread of its own. Either keeps the bytes (up to a cap)
// or hands each line to a callback. stop() ends the reading early and keeps what was read.
class Drain {
public:
  using LineFn = std::function<void(std::string_view line)>;

  // Keeps at most cap bytes; reading goes on past the cap so the writer never blocks.
  static Drain capture(unique_fd fd, std::size_t cap = kDefaultCaptureCap);
  // Lines end with "\n", which is passed on; a last line without one is passed on too.
  static Drain lines(unique_fd fd, LineFn on_line);
  // A drain with nothing to read: already ended, empty.
  Drain();

  Drain(Drain&&) noexcept;
  Drain& operator=(Drain&&) noexcept;
  ~Drain();

  // True once the stream has ended; false when the deadline passed first.
  bool wait_until(clock::time_point deadline);
  // Stops reading (if still reading) and joins the thread.
  void stop();
  // The captured bytes; call after the drain has ended or been stopped.
  std::string take();

private:
  struct State;
  Drain(unique_fd fd, std::size_t cap, LineFn on_line);
  std::unique_ptr<State> m_state;
  std::thread m_thread;
};

// Why a run gave no output.
enum class Failure { start, write, lost, timeout };

struct RunError {
  Failure kind;
  std::string system_text; // for start, write and lost
};

struct Finished {
  std::string out; // stdout, or empty when it was not valid UTF-8
  std::string err; // stderr, likewise
  Exit exit;
  bool success() const { return exit.success(); }
};

struct RunOptions {
  // The whole run, from start to the end of draining.
  std::chrono::milliseconds limit{60'000};
  std::chrono::milliseconds poll{50};
  std::size_t cap = kDefaultCaptureCap;
  // Written to standard input (which must be a pipe), then standard input is closed. Borrowed:
  // it must outlive the run.
  const std::string* input = nullptr;
  // When false, a child that stops reading early is still waited for and its answer used.
  bool kill_on_write_failure = true;
  // When set, the stream is read line by line into the callback instead of captured.
  Drain::LineFn on_stdout_line;
  Drain::LineFn on_stderr_line;
};

// Starts the child, drains its output, polls it and kills it at the limit. A failed write
// to standard input kills and reaps the child.
std::expected<Finished, RunError> run(const Spec& spec, const RunOptions& options);

// Writes all of data to a pipe before the deadline. Error: the system's error text, or
// nothing when the deadline passed.
std::expected<void, std::optional<std::string>> write_all(int fd, std::string_view data,
                                                          clock::time_point deadline);

} // namespace pellmora::child
