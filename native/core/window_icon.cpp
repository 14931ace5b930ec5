#include "core/window_icon.hpp"

#include <algorithm>
#include <cmath>

namespace pellmora {
namespace {

constexpr std::uint32_t kSize = 32;

// Coverage of a pixel by a shape whose signed distance is `d` (negative inside).
double coverage(double d) {
  return std::clamp(0.5 - d, 0.0, 1.0);
}

double rounded_square_distance(double x, double y, double half, double radius) {
  const double qx = std::abs(x) - (half - radius);
  const double qy = std::abs(y) - (half - radius);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

} // namespace

Icon draw_window_icon() {
  Icon icon;
  icon.width = kSize;
  icon.height = kSize;
  icon.rgba.resize(kSize * kSize * 4);
  const double centre = kSize / 2.0;
  for (std::uint32_t row = 0; row < kSize; ++row) {
    for (std::uint32_t col = 0; col < kSize; ++col) {
      const double x = col + 0.5 - centre;
      const double y = row + 0.5 - centre;
      const double tile = coverage(rounded_square_distance(x, y, 16.0, 7.0));
      // A ring around the centre with a small tail at the lower left: a speech mark.
      const double ring = coverage(std::abs(std::hypot(x, y + 1.0) - 7.5) - 2.0);
      const double tail = coverage(std::hypot(x + 6.5, y - 6.5) - 2.4);
      const double mark = std::max(ring, tail);
      // Violet shading from top to bottom behind the white mark.
      const double shade = static_cast<double>(row) / (kSize - 1);
      const double r = (0x7c - 0x20 * shade) * (1 - mark) + 255 * mark;
      const double g = (0x5c - 0x18 * shade) * (1 - mark) + 255 * mark;
      const double b = (0xf0 - 0x28 * shade) * (1 - mark) + 255 * mark;
      std::uint8_t* px = &icon.rgba[(row * kSize + col) * 4];
      px[0] = static_cast<std::uint8_t>(std::lround(r));
      px[1] = static_cast<std::uint8_t>(std::lround(g));
      px[2] = static_cast<std::uint8_t>(std::lround(b));
      px[3] = static_cast<std::uint8_t>(std::lround(255 * tile));
    }
  }
  return icon;
}

} // namespace pellmora
