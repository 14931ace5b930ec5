/*
 * Runs a reader thread that empties one descriptor, so that a child is not held up by a full pipe.
 * The thread polls the stream together with a private wake pipe, and stop() writes a byte there to
 * end the reading early. When reading ends, run() sets done under the mutex and wakes wait_until.
 * The captured bytes are not locked: take() joins the thread before it hands them over.
 */
#include "gateway/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

// Reading a child's output stream to its end on a thread of its own.
namespace pellmora::child {

// Lives on the heap because the thread keeps a raw pointer to it: a Drain can be moved while its
// thread is reading.
struct Drain::State {
  unique_fd fd, wake_read, wake_write;
  std::size_t cap = 0;
  LineFn on_line;
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  std::string data;    // captured bytes
  std::string partial; // line being assembled

  void consume(const char* bytes, std::size_t n) {
    if (!on_line) {
      // With a cap of 10, 8 bytes held and 5 arriving, 2 are kept.
      if (data.size() < cap)
        data.append(bytes, std::min(n, cap - data.size()));
      return;
    }
    partial.append(bytes, n);
    std::size_t start = 0;
    // With "ab" held over, the bytes "c\nde" pass on "abc\n" and keep "de" for the next call.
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
    if (on_line && !partial.empty())
      on_line(partial);
  }

  void run() {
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

Drain::Drain(Drain&&) noexcept = default;

Drain& Drain::operator=(Drain&& other) noexcept {
  if (this != &other) {
    // A thread that is still joinable must not be assigned over: std::thread would end the
    // program.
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
  // Joined only after the lock is released, as run() needs the mutex to set done; holding it here
  // would deadlock.
  m_thread.join();
}

std::string Drain::take() {
  if (!m_state)
    return {};
  // This does not wake the reader, so a call before the stream has ended blocks until it does.
  if (m_thread.joinable())
    m_thread.join();
  return std::move(m_state->data);
}

} // namespace pellmora::child
