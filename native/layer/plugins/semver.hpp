#pragma once
// Semantic version numbers ("1.2.3", "1.2.3-beta.2+build.5") and their order.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellmora::plugins::semver {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre; // dot-separated pre-release identifiers; empty for a release
};

// Nothing when the text is not a version number. A leading "v" is accepted.
std::optional<Version> parse(std::string_view text);

// Precedence order: build metadata is ignored, a pre-release sorts before its release.
std::strong_ordering compare(const Version& a, const Version& b);

} // namespace pellmora::plugins::semver
