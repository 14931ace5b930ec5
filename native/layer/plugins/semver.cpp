/*
 * Turns version text into numbers and pre-release identifiers, and ranks two such versions.
 * parse() peels the text from the outside in and gives nothing as soon as a piece fails its check.
 * compare() relies on those checks when it reads digit-only identifiers back through number(), so
 * a Version built by hand must keep the same rules.
 */
#include "layer/plugins/semver.hpp"

#include <algorithm>
#include <cctype>

namespace pellmora::plugins::semver {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Refuses leading zeros ("01") but takes a lone "0". The limit of 19 digits keeps `n` from
// overflowing: 9999999999999999999 still fits in 64 unsigned bits.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0') || s.size() > 19)
    return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s)
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  return n;
}

bool identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// Keeps empty pieces, so "1..2" gives "1", "" and "2", and the callers' checks refuse the gap.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos)
      return out;
    s.remove_prefix(at + 1);
  }
}

} // namespace

std::optional<Version> parse(std::string_view text) {
  if (!text.empty() && text[0] == 'v')
    text.remove_prefix(1);
  // Build metadata is cut off first because it may hold hyphens: "1.2.3+a-b" has no pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto part : split(text.substr(plus + 1), '.'))
      if (!identifier(part))
        return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view pre;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    // An empty `pre` means a release further down, so "1.2.3-" has to be refused here.
    if (pre.empty())
      return std::nullopt;
  }
  auto core = split(text, '.');
  if (core.size() != 3)
    return std::nullopt;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch)
    return std::nullopt;
  Version v{*major, *minor, *patch, {}};
  if (!pre.empty()) {
    for (auto part : split(pre, '.')) {
      if (!identifier(part) || (all_digits(part) && !number(part)))
        return std::nullopt;
      v.pre.emplace_back(part);
    }
  }
  return v;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0)
    return c;
  if (auto c = a.minor <=> b.minor; c != 0)
    return c;
  if (auto c = a.patch <=> b.patch; c != 0)
    return c;
  if (a.pre.empty() || b.pre.empty()) {
    if (a.pre.empty() && b.pre.empty())
      return std::strong_ordering::equal;
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  // The first difference decides: "beta.2" sorts before "beta.10" because 2 < 10, and a number
  // sorts before a word.
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      if (auto c = *number(x) <=> *number(y); c != 0)
        return c;
    } else if (xn != yn) {
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x.compare(y) <=> 0; c != 0) {
      return c;
    }
  }
  // The shared identifiers are all equal, so the shorter list sorts first: "beta" before "beta.2".
  return a.pre.size() <=> b.pre.size();
}

} // namespace pellmora::plugins::semver
