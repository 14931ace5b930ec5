/*
 * Decodes and splits text that may not be valid UTF-8. The byte work sits in utf8_step, which
 * gives a positive length for a valid character and a negative one for bad bytes, never zero, so
 * the loops built on it move forward. Checking, lossy decoding and code point reading share it;
 * trim builds on code points, and last_nonblank_line on split_lines and trim. The views from trim
 * and split_lines point into the caller's text, which must outlive them.
 */
#include "gateway/child_process.hpp"

#include <cstring>

#include "core/text.hpp"

// How the text that child programs write is read: UTF-8 checks, white space, lines, and the
// system's error texts.
namespace pellmora::child {

std::string os_error(int err) {
  char buffer[256];
  // The GNU strerror_r may return a text outside the buffer, so the returned pointer is the one to
  // use. In the C locale error 2 gives "No such file or directory (os error 2)".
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
  // The range narrows for the second byte only: after E0 and F0 it shuts out overlong forms, after
  // ED the surrogates, after F4 code points above U+10FFFF.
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
  for (int k = 1; k <= need; ++k) {
    if (i + k >= s.size())
      return -k;
    const unsigned char c = byte(i + k);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    // The byte that does not fit is left out of the count: E2 82 41 gives -2, and reading goes on
    // at 41, an "A".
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

std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
  // The index must lie inside the text, because the lead byte is read without a check.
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
    // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
    c = (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    break;
  default:
    c = (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
        (byte(3) & 0x3Fu);
  }
  i += static_cast<std::size_t>(step);
  return c;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0, end = 0;
  bool seen = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    auto c = next_code_point(text, i);
    if (c && is_white_space(*c))
      continue;
    // Invalid bytes count as text, so they are not trimmed. For " a b " begin becomes 1 and end
    // finishes at 4, giving "a b".
    if (!seen)
      begin = at;
    seen = true;
    end = i;
  }
  return seen ? text.substr(begin, end - begin) : std::string_view();
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    // Only a "\r" before a real "\n" goes: "a\r\nb\r" gives "a" and "b\r".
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

} // namespace pellmora::child
