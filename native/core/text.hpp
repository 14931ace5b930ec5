#pragma once
// Fills "{}" placeholders in order, since g++ 12 has no std::format.

#include <string>
#include <string_view>
#include <type_traits>

namespace pellmora {

namespace detail {
inline std::string to_text(std::string_view s) { return std::string(s); }
inline std::string to_text(const std::string& s) { return s; }
inline std::string to_text(const char* s) { return s ? std::string(s) : std::string(); }
template <class N>
  requires std::is_arithmetic_v<N>
std::string to_text(N n) {
  return std::to_string(n);
}
}  // namespace detail

// fill("Couldn't start the gateway: {}", err) -> "Couldn't start the gateway: <err>".
// Placeholders without an argument stay as they are; extra arguments are ignored.
template <class... Args>
std::string fill(std::string_view pattern, const Args&... args) {
  const std::string values[] = {detail::to_text(args)..., std::string()};
  std::string out;
  out.reserve(pattern.size() + 32);
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' &&
        next < sizeof...(Args)) {
      out += values[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace pellmora
