/*
 * Checks where the tray panel opens on a monitor, in logical pixels, and the range its height is
 * held to.
 */
#include "tray/tray_panel.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pellmora::tray {
namespace {

TEST(TrayPanel, OpensTwelvePixelsFromTheTopRightOfTheMonitor) {
  struct Case {
    const char* name;
    layer::Monitor monitor;
    double x, y;
  };
  // Position and size are divided by the scale before the 392 pixels of panel and margin come off
  // the right edge: at scale 2, 3840 / 2 + 2560 / 2 - 392 = 2808. A monitor narrower than 392
  // gives its own left edge, so x is 100 rather than 98.
  const std::vector<Case> cases = {
      {"1920 wide at the origin", {"", {0, 0}, {1920, 1080}, 1}, 1528, 12},
      {"3840 wide at scale 2 gives the same logical place",
       {"", {0, 0}, {3840, 2160}, 2},
       1528,
       12},
      {"a second monitor to the right and lower", {"", {1920, 200}, {1280, 1024}, 1}, 2808, 212},
      {"scaled monitor away from the origin", {"", {3840, 0}, {2560, 1440}, 2}, 2808, 12},
      {"narrower than the panel and its margin", {"", {100, 0}, {390, 800}, 1}, 100, 12},
      {"exactly 392 wide", {"", {0, 0}, {392, 800}, 1}, 0, 12},
      {"negative origin", {"", {-1280, -100}, {1280, 1024}, 1}, -392, -88},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto origin = panel_origin(c.monitor);
    EXPECT_DOUBLE_EQ(origin.x, c.x);
    EXPECT_DOUBLE_EQ(origin.y, c.y);
  }
}

TEST(TrayPanel, HeightStaysWithin160And900) {
  EXPECT_DOUBLE_EQ(clamp_height(100), 160);
  EXPECT_DOUBLE_EQ(clamp_height(-5), 160);
  EXPECT_DOUBLE_EQ(clamp_height(160), 160);
  EXPECT_DOUBLE_EQ(clamp_height(430.5), 430.5);
  EXPECT_DOUBLE_EQ(clamp_height(900), 900);
  EXPECT_DOUBLE_EQ(clamp_height(1200), 900);
}

} // namespace
} // namespace pellmora::tray
