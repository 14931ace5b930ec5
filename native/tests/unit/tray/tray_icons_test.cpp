/*
 * Decodes the tray pictures and checks their pixels, then checks which picture is chosen for the
 * current app icon. There are four sets of three kinds; picture takes both numbers, while icon_for
 * takes the kind and derives the set from app_icon::CURRENT. Decoded pixels are four bytes each,
 * red, green, blue and alpha, row by row.
 */
#include "tray/tray_icons.hpp"
#include "tray/tray_summary.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "desktop/app_icon.hpp"

namespace pellmora::tray {
namespace {

// CURRENT outlives a test, so without this the last value stored would carry over into later
// tests.
struct AppIconGuard {
  std::uint8_t old = app_icon::CURRENT.load();
  ~AppIconGuard() { app_icon::CURRENT.store(old); }
};

TEST(TrayIcons, TwelveDistinctPicturesOf32PixelsWithTransparency) {
  // Sets drop duplicates, so two pictures sharing a name or the same pixels would bring a count
  // below 12.
  std::set<std::string> names;
  std::set<std::vector<std::uint8_t>> pixels;
  for (unsigned set = 0; set < 4; ++set) {
    for (unsigned kind = 0; kind < 3; ++kind) {
      const Picture p = picture(set, kind);
      SCOPED_TRACE(p.name);
      auto rgba = decode(p.png);
      ASSERT_TRUE(rgba) << rgba.error();
      EXPECT_EQ(rgba->width, 32);
      EXPECT_EQ(rgba->height, 32);
      // The corners lie outside the rounded square.
      EXPECT_EQ(rgba->pixels[3], 0);
      names.insert(p.name);
      pixels.insert(rgba->pixels);
    }
  }
  EXPECT_EQ(names.size(), 12u);
  EXPECT_EQ(pixels.size(), 12u);
}

TEST(TrayIcons, NeedsYouCarriesTheAmberDotAndProblemIsGreyAndFaint) {
  for (unsigned set = 0; set < 4; ++set) {
    SCOPED_TRACE(set);
    auto fine = decode(picture(set, kFine).png);
    auto needs = decode(picture(set, kNeedsYou).png);
    auto problem = decode(picture(set, kProblem).png);
    ASSERT_TRUE(fine && needs && problem);
    // The dot's centre, over the top-right corner.
    const std::size_t dot = (6 * 32 + 26) * 4;
    EXPECT_EQ(needs->pixels[dot + 0], 224);
    EXPECT_EQ(needs->pixels[dot + 1], 169);
    EXPECT_EQ(needs->pixels[dot + 2], 58);
    EXPECT_EQ(needs->pixels[dot + 3], 255);
    // Greyed out: no colour, and every pixel more transparent than in the plain picture.
    for (std::size_t i = 0; i < problem->pixels.size(); i += 4) {
      const auto* p = &problem->pixels[i];
      // A fully transparent pixel shows no colour, so its colour bytes are not held to the grey
      // rule.
      if (p[3] == 0)
        continue;
      EXPECT_NEAR(p[0], p[1], 2);
      EXPECT_NEAR(p[1], p[2], 2);
      EXPECT_LT(p[3], 200);
      EXPECT_LE(p[3], fine->pixels[i + 3]);
    }
  }
}

TEST(TrayIcons, TheSetFollowsTheAppIcon) {
  AppIconGuard guard;
  const char* sets[] = {"signal", "ink", "paper", "monogram"};
  // 0 to 3 pick a set by index; 4, 7 and 255 lie past the end and fall back to "signal".
  for (std::uint8_t current : {0, 1, 2, 3, 4, 7, 255}) {
    SCOPED_TRACE(int(current));
    app_icon::CURRENT.store(current);
    const std::string want = sets[current > 3 ? 0 : current];
    EXPECT_EQ(icon_for(kFine).name, want + "-fine");
    EXPECT_EQ(icon_for(kNeedsYou).name, want + "-needs-you");
    EXPECT_EQ(icon_for(kProblem).name, want + "-problem");
  }
}

TEST(TrayIcons, DecodeRefusesWhatIsNoPicture) {
  const std::uint8_t junk[] = {1, 2, 3, 4};
  EXPECT_FALSE(decode(junk).has_value());
  EXPECT_FALSE(decode({}).has_value());
}

} // namespace
} // namespace pellmora::tray
