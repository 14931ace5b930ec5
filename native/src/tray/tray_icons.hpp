#pragma once
// The tray pictures: one set of three per app icon (fine, needs you, problem), 32 x 32
// PNGs compiled in from native/icons/tray (see make-tray-icons there).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace pellmora::tray {

struct Picture {
  std::string name; // e.g. "signal-needs-you", unique per picture
  std::span<const std::uint8_t> png;
};

// The set for an app icon number: 0 to 3, a larger number selects 0.
unsigned icon_set(unsigned app_icon);
// The set's picture for a summary kind (0, 1, or 2; anything larger counts as 2).
Picture picture(unsigned set, unsigned kind);
// The picture for a kind in the set of the current app icon (app_icon::CURRENT).
Picture icon_for(unsigned kind);

// A decoded picture: width x height pixels of straight (not premultiplied) RGBA.
struct Rgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
result<Rgba> decode(std::span<const std::uint8_t> png);

} // namespace pellmora::tray
