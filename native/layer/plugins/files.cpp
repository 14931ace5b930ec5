/*
 * Reads and writes whole files with plain system calls and reports failures with the system's
 * error text. Writing goes to a temporary file beside the target, which is synced and then renamed
 * over it, so readers see either the old content or the new. The order of write, sync, close and
 * rename is what gives that guarantee.
 */
#include "layer/plugins/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/text.hpp"

namespace pellmora::plugins::files {
namespace fs = std::filesystem;

std::string os_error(int err) {
  return fill("{} (os error {})", std::strerror(err), err);
}

// A write may take only part of the bytes: if 4096 of 10000 are taken, the next round starts at
// byte 4096 with 5904 left. An interrupted call is repeated.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

result<> write_whole(const fs::path& path, std::string_view bytes, unsigned mode) {
  static std::atomic<unsigned> counter{0};
  fs::path temp = path;
  // The process id and the counter keep writers apart, across processes and threads: process 812
  // writing "a.txt" first uses ".a.txt.812.0.tmp". Staying in the same folder keeps the rename
  // within one file system.
  temp.replace_filename(fill(".{}.{}.{}.tmp", path.filename().string(),
                             static_cast<long>(::getpid()), counter.fetch_add(1)));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0)
    return fail(os_error(errno));

  // `err` keeps the first failure. Later steps are skipped once it is set, except close, which
  // must run in any case.
  int err = write_all(fd, bytes);
  if (err == 0 && ::fsync(fd) != 0)
    err = errno;
  if (::close(fd) != 0 && err == 0)
    err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return fail(os_error(err));
  }
  // Make the rename itself durable; the file is complete either way.
  int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here is ignored, because the new file is already in place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

result<std::string> read_text(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return fail(os_error(errno));
  std::string text;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      // Saved before close, which may change errno.
      int err = errno;
      ::close(fd);
      return fail(os_error(err));
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos)
    return {};
  auto last = text.find_last_not_of(blanks);
  // A view into the caller's text, valid only as long as that is. For "  ab\n", first is 2 and
  // last is 3, giving two characters.
  return text.substr(first, last - first + 1);
}

} // namespace pellmora::plugins::files
