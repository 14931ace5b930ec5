/*
 * Cleans a suggested name, then claims the first free path in a folder and writes the contents
 * there. save_download() finds the folder and hands over to save_in(), which runs file_name() once
 * and tries the clean name, then its numbered copies. For each candidate taken() is a quick look,
 * while the exclusive open in create() settles whether the name is really free. Cleaning works on
 * decoded characters rather than bytes, so multi-byte white space and controls are recognised too.
 */
#include "desktop/downloads.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "core/text.hpp"
#include "layer/plugins/files.hpp"
#include "shell/paths.hpp"

namespace pellmora::downloads {
namespace fs = std::filesystem;
namespace {

// Decodes one UTF-8 character at `at`; nothing for an invalid sequence (one byte skipped).
std::optional<char32_t> next_char(std::string_view s, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char first = byte(at);
  // The lead byte's top bits give the length: 0xE2 >> 4 is 14, so three bytes. A stray
  // continuation byte matches none of these and gives 0.
  std::size_t length = first < 0x80         ? 1
                       : (first >> 5) == 6  ? 2
                       : (first >> 4) == 14 ? 3
                       : (first >> 3) == 30 ? 4
                                            : 0;
  // Tested before the later bytes are read, so a sequence cut off by the end of the text stays in
  // bounds. at moves forward on each path, which is what ends the callers' loops.
  if (length == 0 || at + length > s.size()) {
    ++at;
    return std::nullopt;
  }
  // Keeps only the lead byte's payload bits. For E2 82 AC the mask is 0x0F, so c goes 0x2, 0x82,
  // 0x20AC.
  char32_t c = length == 1 ? first : first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return std::nullopt;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by length, to refuse overlong forms: C0 AF would decode to 0x2F, a "/", but two bytes
  // must give at least 0x80. Surrogates and values above 0x10FFFF are refused as well.
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  at += length;
  if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return std::nullopt;
  return c;
}

bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Control characters and the listed punctuation. Without "/" the name stays a single path
// component: "../a" becomes "..a", and file_name() then strips the full stops.
bool dropped(char32_t c) {
  static constexpr std::u32string_view forbidden = U"\"*/:<>?\\|";
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || forbidden.find(c) != std::u32string_view::npos;
}

// Trims white space from both ends, character by character.
std::string trim_spaces(std::string_view s) {
  std::size_t begin = 0, end = 0, at = 0;
  bool seen = false;
  while (at < s.size()) {
    const std::size_t start = at;
    auto c = next_char(s, at);
    if (c && unicode_space(*c))
      continue;
    if (!seen)
      begin = start;
    seen = true;
    // Moves only past characters that aren't white space, so inner blanks stay and trailing ones
    // fall off: "  a b " gives begin 2, end 5.
    end = at;
  }
  return seen ? std::string(s.substr(begin, end - begin)) : std::string();
}

// Anything at the path counts, a dangling link too.
bool taken(const fs::path& path) {
  struct stat st {};
  // An lstat failure of another kind also reads as free; create() then meets the real error and
  // reports it.
  return ::lstat(path.c_str(), &st) == 0;
}

enum class Outcome { Saved, Taken };

// Creates the file only if nothing is there, without following a link planted meanwhile.
result<Outcome> create(const fs::path& path, std::string_view contents) {
  // O_EXCL makes the check and the creation one step, so a file that appears after taken() is
  // reported as Taken, not overwritten.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST)
    return Outcome::Taken;
  if (fd < 0)
    return fail(fill("Couldn't save it: {}", plugins::files::os_error(errno)));
  int err = plugins::files::write_all(fd, contents);
  // close() can report a late write error, but it mustn't replace an earlier one from write_all().
  if (::close(fd) != 0 && err == 0)
    err = errno;
  // A partial file left behind would hold the name, and later saves would number past it.
  if (err != 0) {
    ::unlink(path.c_str());
    return fail(fill("Couldn't save it: {}", plugins::files::os_error(err)));
  }
  return Outcome::Saved;
}

} // namespace

std::string file_name(std::string_view name) {
  std::string kept;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    auto c = next_char(name, at);
    if (c && !dropped(*c))
      kept.append(name.substr(start, at - start));
  }
  std::string clean = trim_spaces(kept);
  const auto first = clean.find_first_not_of('.');
  // Stripping full stops can expose new blanks, hence the second trim: ". a" becomes "a". A name
  // of full stops only ends up empty and gets the fallback.
  clean = first == std::string::npos ? std::string() : trim_spaces(clean.substr(first));
  return clean.empty() ? std::string(kFallbackName) : clean;
}

std::string numbered(std::string_view clean_name, int number) {
  // Only the last full stop splits the name, so "a.tar.gz" with 2 gives "a.tar (2).gz".
  const auto dot = clean_name.rfind('.');
  const std::string_view stem =
      dot == std::string_view::npos ? clean_name : clean_name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : clean_name.substr(dot);
  return fill("{} ({}){}", stem, number, extension);
}

result<std::string> save_in(const fs::path& folder, std::string_view name,
                            std::string_view contents) {
  if (contents.size() > kLimit)
    return fail("That's too big to save here.");
  const std::string clean = file_name(name);
  std::error_code ignored;
  // A failure here isn't reported on its own; the open in create() fails next and supplies the
  // message.
  fs::create_directories(folder, ignored);
  for (int n = 1; n <= kLastNumber; ++n) {
    const fs::path path = folder / (n == 1 ? clean : numbered(clean, n));
    if (taken(path))
      continue;
    // A real error ends the search at once, since only a taken name is a reason to try the next
    // number.
    auto made = create(path, contents);
    if (!made)
      return fail(made.error());
    if (*made == Outcome::Saved)
      return path.string();
    // Something appeared there since the look: move on to the next name.
  }
  return fail(fill("Couldn't save it: {} and all its numbered copies up to {} are taken in "
                   "your Downloads folder.",
                   clean, numbered(clean, kLastNumber)));
}

result<std::string> save_download(std::string_view name, std::string_view contents) {
  // Checked ahead of the folder lookup as well, so oversized contents get this message even when
  // there is no folder.
  if (contents.size() > kLimit)
    return fail("That's too big to save here.");
  auto folder = paths::downloads_dir();
  if (!folder)
    return fail("No Downloads folder: the home folder isn't known.");
  return save_in(*folder, name, contents);
}

} // namespace pellmora::downloads
