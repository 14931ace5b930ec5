/*
 * Replaces an installed program folder with the contents of a gzipped tar package. replace_folder
 * checks the installed folder, unpacks into a staging folder beside it, checks the result and then
 * swaps the two, so a package that fails to unpack leaves the installation as it was.
 * extract_tar_gz reads the archive as one forward stream of 512-byte blocks, and its helpers must
 * consume an entry's data together with its padding to leave the stream at the next header.
 */
#include "layer/plugins/package.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "layer/gobject.hpp"
#include "layer/plugins/files.hpp"

namespace pellmora::plugins::package {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kBlock = 512;

// Reads exactly `size` bytes; false at a clean end of stream before any byte.
result<bool> read_exact(GInputStream* in, char* out, std::size_t size) {
  gsize got = 0;
  GError* raw = nullptr;
  bool read = g_input_stream_read_all(in, out, size, &got, nullptr, &raw);
  layer::Error error(raw);
  if (!read)
    return fail(fill("the update package couldn't be unpacked: {}",
                     error ? error->message : "unknown error"));
  // A request for zero bytes would also end up here and look like the end of the stream, so
  // callers skip the call when there is nothing to read.
  if (got == 0)
    return false;
  if (got != size)
    return fail("the update package is cut short");
  return true;
}

// Reads a tar number: optional blanks, octal digits, then only blanks or NULs. "0000644" with a
// closing NUL gives 420. A field without digits, with other characters or with a value beyond 64
// bits gives nothing.
std::optional<std::uint64_t> octal(const char* field, std::size_t width) {
  std::uint64_t n = 0;
  std::size_t i = 0;
  while (i < width && field[i] == ' ')
    ++i;
  bool any = false;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
    // The largest value let through is 2^61 - 1; times 8 plus 7 that is 2^64 - 1, which still
    // fits.
    if (n > (UINT64_MAX >> 3))
      return std::nullopt;
    n = n * 8 + static_cast<std::uint64_t>(field[i] - '0');
    any = true;
  }
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != '\0')
      return std::nullopt;
  if (!any)
    return std::nullopt;
  return n;
}

// A field filled to its full width has no closing NUL, hence the bounded length.
std::string field_text(const char* field, std::size_t width) {
  return std::string(field, strnlen(field, width));
}

bool checksum_ok(const char* header) {
  auto stored = octal(header + 148, 8);
  if (!stored)
    return false;
  std::uint64_t sum = 0;
  // The checksum field itself counts as eight blanks, adding 8 * 32 = 256, and the other bytes are
  // summed as unsigned.
  for (std::size_t i = 0; i < kBlock; ++i)
    sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
  return sum == *stored;
}

// Splits an entry name into safe components; nothing for names that would leave `into`.
std::optional<std::vector<std::string>> safe_components(const std::string& name) {
  if (name.empty() || name[0] == '/')
    return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // "a//./b/" gives "a" and "b", because empty and "." pieces are dropped. "./" gives an empty
  // list, which is not the same as a refusal; ".." is refused wherever it stands.
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string::npos)
      end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..")
      return std::nullopt;
    if (!part.empty() && part != ".")
      parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// The pax records this reader honours: a long "path".
std::optional<std::string> pax_path(const std::string& records) {
  std::size_t at = 0;
  std::optional<std::string> path;
  while (at < records.size()) {
    auto space = records.find(' ', at);
    if (space == std::string::npos)
      break;
    std::size_t length = std::strtoull(records.c_str() + at, nullptr, 10);
    // A bad length ends the reading, and a path found before it still counts.
    if (length == 0 || at + length > records.size())
      break;
    // The length covers the whole record, with its digits, blank and line end. In "12 path=a/b\n"
    // the blank is at 2, so 12 - 2 - 2 = 8 characters are taken from 3 on: "path=a/b".
    std::string record = records.substr(space + 1, at + length - space - 2);
    if (record.rfind("path=", 0) == 0)
      path = record.substr(5);
    at += length;
  }
  return path;
}

result<> write_file(GInputStream* in, const fs::path& path, std::uint64_t size, unsigned mode) {
  // O_EXCL makes a second entry with the same name fail instead of overwriting the first.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0)
    return fail(fill("couldn't unpack {}: {}", path.filename().string(), files::os_error(errno)));
  std::vector<char> buffer(64 * 1024);
  std::uint64_t left = size;
  int err = 0;
  while (left > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    auto got = read_exact(in, buffer.data(), want);
    if (!got || !*got) {
      ::close(fd);
      // The stream ending between two chunks is an error too, since `left` says more bytes are
      // due.
      return got ? fail("the update package is cut short") : fail(got.error());
    }
    err = files::write_all(fd, std::string_view(buffer.data(), want));
    if (err != 0)
      break;
    left -= want;
  }
  // The umask may have taken bits away from the mode given to open, so it is set again here.
  if (err == 0 && ::fchmod(fd, mode) != 0)
    err = errno;
  // The contents have to be on disk before the swap makes them the installed program.
  if (err == 0 && ::fsync(fd) != 0)
    err = errno;
  // An earlier error is kept, as it tells more than one from close.
  if (::close(fd) != 0 && err == 0)
    err = errno;
  if (err != 0)
    return fail(fill("couldn't unpack {}: {}", path.filename().string(), files::os_error(err)));
  // Skip the padding to the next block.
  std::size_t pad = static_cast<std::size_t>((kBlock - size % kBlock) % kBlock);
  char padding[kBlock];
  // A size of 1000 is followed by 24 bytes of padding, one of 1024 by none.
  if (pad > 0) {
    auto got = read_exact(in, padding, pad);
    if (!got)
      return fail(got.error());
    if (!*got)
      return fail("the update package is cut short");
  }
  return {};
}

result<std::string> read_data(GInputStream* in, std::uint64_t size) {
  // The data is held in memory, so its size is limited to 1 MiB. This also keeps the rounding
  // below from overflowing.
  if (size > 1024 * 1024)
    return fail("the update package has an oversized header");
  // Rounds up to whole blocks: 0 stays 0, 30 becomes 512 and 513 becomes 1024. The padding is read
  // as well, then cut off at the end.
  std::size_t padded = static_cast<std::size_t>((size + kBlock - 1) / kBlock * kBlock);
  std::string data(padded, '\0');
  if (padded > 0) {
    auto got = read_exact(in, data.data(), padded);
    if (!got)
      return fail(got.error());
    if (!*got)
      return fail("the update package is cut short");
  }
  data.resize(static_cast<std::size_t>(size));
  return data;
}

result<> make_dirs(const fs::path& root, const std::vector<std::string>& parts, std::size_t count) {
  fs::path path = root;
  for (std::size_t i = 0; i < count; ++i) {
    path /= parts[i];
    // A folder that exists already is fine, since several entries can share a parent. mkdir gives
    // the same error for a file of that name, so lstat then checks what is there.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
      return fail(fill("couldn't unpack {}: {}", parts[i], files::os_error(errno)));
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return fail(fill("the update package uses {} both as a file and a folder", parts[i]));
  }
  return {};
}

// Puts a folder's own entries on disk. Errors are ignored, so this is best effort.
void fsync_path(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Swaps two paths in one step; falls back to two renames where the file system can't.
result<> swap_in(const fs::path& staging, const fs::path& folder) {
  // After the exchange `staging` holds the old installation, and the fallback below ends in the
  // same state.
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0)
    return {};
  // Only errors that mean the exchange isn't supported lead to the fallback; others are reported.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return fail(fill("couldn't put the update in place: {}", files::os_error(errno)));
  fs::path aside = staging;
  aside += ".old";
  if (::rename(folder.c_str(), aside.c_str()) != 0)
    return fail(fill("couldn't put the update in place: {}", files::os_error(errno)));
  if (::rename(staging.c_str(), folder.c_str()) != 0) {
    // Saved first, because the rename that puts the old folder back may change errno.
    int err = errno;
    ::rename(aside.c_str(), folder.c_str());
    return fail(fill("couldn't put the update in place: {}", files::os_error(err)));
  }
  // Leave the old copy where the caller removes it.
  ::rename(aside.c_str(), staging.c_str());
  return {};
}

// For a folder named "app" this gives ".app.update-". replace_folder builds the staging name from
// it and remove_leftovers searches by it, so the two must keep sharing it.
std::string staging_prefix(const fs::path& folder) {
  return fill(".{}.update-", folder.filename().string());
}

// Folders left by an install that was cut off go before a new one starts.
void remove_leftovers(const fs::path& folder) {
  std::error_code ec;
  const std::string prefix = staging_prefix(folder);
  for (const auto& entry : fs::directory_iterator(folder.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    // is_directory follows links, so symlinks are ruled out separately.
    if (name.rfind(prefix, 0) == 0 && entry.is_directory(ec) && !entry.is_symlink(ec))
      fs::remove_all(entry.path(), ec);
  }
}

} // namespace

// Tests whether the folder can be updated, without changing anything. The marker and the program
// must be regular files; lstat doesn't follow links, so a link in their place is refused.
result<> check_folder(const fs::path& folder, std::string_view executable_name) {
  struct stat st {};
  if (::lstat((folder / kMarker).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail(fill("Pellmora in {} wasn't installed from an update package, so it can't "
                     "replace itself",
                     folder.string()));
  if (::lstat((folder / executable_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail(fill("the program isn't in {}", folder.string()));
  // Staging and swapping happen in the parent folder, so that is what must be writable.
  if (::access(folder.parent_path().c_str(), W_OK) != 0)
    return fail(fill("can't write beside {}: {}", folder.string(), files::os_error(errno)));
  return {};
}

result<> extract_tar_gz(int fd, const fs::path& into) {
  // FALSE leaves the descriptor open for the caller, who still owns it. Reading starts at its
  // current position.
  auto raw = layer::adopt(g_unix_input_stream_new(fd, FALSE));
  auto gunzip = layer::adopt(G_CONVERTER(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP)));
  auto in = layer::adopt(g_converter_input_stream_new(raw.get(), gunzip.get()));

  // A name from a 'x' or 'L' entry, kept for the file or folder entry that follows.
  std::optional<std::string> long_name;
  char header[kBlock];
  for (;;) {
    // The stream stands at a header at the start of each round.
    auto got = read_exact(in.get(), header, kBlock);
    if (!got)
      return fail(got.error());
    // An archive has to end with a block of zeros, so running out of data before one means it was
    // cut short.
    if (!*got)
      return fail("the update package is cut short");
    bool zero = true;
    for (char c : header)
      zero = zero && c == '\0';
    if (zero)
      return {}; // end of archive
    if (!checksum_ok(header))
      return fail("the update package isn't a tar archive");

    auto size = octal(header + 124, 12);
    if (!size)
      return fail("the update package isn't a tar archive");
    const char type = header[156];
    std::string name = field_text(header, 100);
    const std::string prefix = field_text(header + 345, 155);
    // A longer name is split over two fields: prefix "usr/share" and name "icon.png" make
    // "usr/share/icon.png".
    if (std::memcmp(header + 257, "ustar", 5) == 0 && !prefix.empty())
      name = prefix + "/" + name;

    if (type == 'x' || type == 'L') {
      auto data = read_data(in.get(), *size);
      if (!data)
        return fail(data.error());
      // An 'L' entry holds the bare name, which c_str() cuts at its closing NUL; an 'x' entry
      // holds records. One without a path leaves `long_name` as it was.
      if (type == 'L')
        long_name = std::string(data->c_str());
      else if (auto path = pax_path(*data))
        long_name = *path;
      continue;
    }
    // Global records are read only to move past them.
    if (type == 'g') {
      auto data = read_data(in.get(), *size);
      if (!data)
        return fail(data.error());
      continue;
    }
    // The exchange clears the stored name, so it applies to one entry only. It comes before the
    // check below, so long names are checked as well.
    if (long_name)
      name = *std::exchange(long_name, std::nullopt);

    auto parts = safe_components(name);
    if (!parts)
      return fail(fill("the update package holds {}, which points outside it", name));
    // Links and devices are refused, so extraction never creates a symlink that a later entry
    // could be written through.
    const bool regular = type == '0' || type == '\0' || type == '7';
    if (!regular && type != '5')
      return fail(fill("the update package holds {}, which is neither a file nor a folder", name));
    if (parts->empty()) {
      if (type == '5')
        continue; // the archive's own root "./"
      return fail("the update package holds a file without a name");
    }
    if (type == '5') {
      if (auto made = make_dirs(into, *parts, parts->size()); !made)
        return made;
      if (auto data = read_data(in.get(), *size); !data)
        return fail(data.error());
      continue;
    }
    // Parents are made here because the archive need not list them first: "bin/app" makes "bin".
    if (auto made = make_dirs(into, *parts, parts->size() - 1); !made)
      return made;
    fs::path target = into;
    for (const auto& part : *parts)
      target /= part;
    // An unreadable mode counts as 0644. Otherwise 04711 becomes 0755 and 0600 becomes 0644.
    auto mode = octal(header + 100, 8).value_or(0644);
    // Keep the execute bits; nothing set-id, nothing writable by others.
    unsigned safe_mode = (mode & 0111) ? 0755 : 0644;
    if (auto written = write_file(in.get(), target, *size, safe_mode); !written)
      return written;
  }
}

result<> replace_folder(const fs::path& folder, int fd, std::string_view executable_name) {
  if (auto ok = check_folder(folder, executable_name); !ok)
    return ok;
  remove_leftovers(folder);

  // mkdtemp writes the chosen name over the X's, so `staging` is built afterwards. Being beside
  // the folder lets the swap work by renaming.
  std::string pattern = (folder.parent_path() / (staging_prefix(folder) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data()))
    return fail(fill("can't write beside {}: {}", folder.string(), files::os_error(errno)));
  const fs::path staging(pattern);
  auto discard = [&] {
    std::error_code ec;
    fs::remove_all(staging, ec);
  };

  // The descriptor may stand anywhere in the package, while unpacking must begin at its first
  // byte.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    discard();
    return fail(fill("couldn't read the update package: {}", files::os_error(errno)));
  }
  if (auto unpacked = extract_tar_gz(fd, staging); !unpacked) {
    discard();
    return unpacked;
  }
  struct stat st {};
  // The new folder needs the marker too, or check_folder would refuse the next update.
  if (::lstat((staging / executable_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::lstat((staging / kMarker).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    discard();
    return fail("the update package doesn't hold the Pellmora program");
  }
  // mkdtemp makes a folder that only its owner can enter, so it takes on the old folder's mode, or
  // 0755 if that can't be read.
  struct stat old {};
  ::chmod(staging.c_str(), ::stat(folder.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0755);
  fsync_path(staging);

  if (auto swapped = swap_in(staging, folder); !swapped) {
    discard();
    return swapped;
  }
  // The swap changed names in the parent folder, so that is synced before the old copy is removed.
  fsync_path(folder.parent_path());
  discard(); // now the old copy
  return {};
}

} // namespace pellmora::plugins::package
