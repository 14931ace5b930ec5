// The app icon choice: names, the compiled-in pictures, and the "app-icon" file.

#include "desktop/app_icon.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/unit/shell_test_support.hpp"

namespace pellmora::app_icon {
namespace {

using shell_testing::read;
using shell_testing::ScopedEnv;
using shell_testing::TempDir;
namespace fs = std::filesystem;

// The icon sources are found by going two folders up from the fakes folder, which the build passes
// in as a macro.
const fs::path kIcons = fs::path(PELLMORA_FAKES_DIR).parent_path().parent_path() / "icons";

// The chosen icon is a process-wide number, so it is reset on both sides of each test; otherwise
// one test's choice would become the next one's starting point.
class AppIcon : public ::testing::Test {
protected:
  void SetUp() override { CURRENT = 0; }
  void TearDown() override { CURRENT = 0; }

  // Must be declared before config, whose initialiser uses its path.
  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
  fs::path file() const { return dir.path() / "config" / "app.pellmora.desktop" / "app-icon"; }

  // Records which pictures reached the main window.
  std::vector<std::span<const std::uint8_t>> shown;
  // Captures the fixture and keeps only the spans, not copies of the pictures, so tests can
  // compare addresses as well as count calls.
  WindowIcon window_icon = [this](std::span<const std::uint8_t> png) { shown.push_back(png); };
};

TEST_F(AppIcon, NamesAndNumbersAgree) {
  for (unsigned n = 0; n < 4; ++n)
    EXPECT_EQ(number_of(name_of(n)), n);
  // Numbers past the last icon fall back to the default name instead of failing, and the same
  // holds when the stored number itself is out of range, as with 7 below.
  EXPECT_EQ(name_of(4), "signal");
  EXPECT_EQ(name_of(255), "signal");
  EXPECT_FALSE(number_of("Ink").has_value());
  EXPECT_FALSE(number_of("").has_value());
  CURRENT = 7;
  EXPECT_EQ(app_icon(), "signal");
}

TEST_F(AppIcon, PicturesAreTheCommittedPngsAt512WithAlpha) {
  for (unsigned n = 0; n < 4; ++n) {
    SCOPED_TRACE(name_of(n));
    auto png = picture(n);
    const std::string committed = read(kIcons / (std::string(name_of(n)) + ".png"));
    ASSERT_EQ(std::string(png.begin(), png.end()), committed);
    // A PNG opens with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes in all, so the reads
    // up to offset 25 stay in bounds.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // PNG stores its integers with the highest byte first: 0, 0, 2, 0 gives 2 << 8, which is 512.
    auto be32 = [&](std::size_t at) {
      return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    EXPECT_EQ(be32(16), 512); // IHDR width
    EXPECT_EQ(be32(20), 512); // IHDR height
    EXPECT_EQ(png[25], 6);    // colour type: RGB with alpha
  }
}

TEST_F(AppIcon, UnknownNameIsRefusedByName) {
  auto set = set_app_icon("Ink", window_icon);
  ASSERT_FALSE(set.has_value());
  EXPECT_EQ(set.error(), "Pellmora has no app icon called Ink.");
  // The name is checked before anything is written, so a refused choice leaves neither a file nor
  // a changed window.
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(shown.empty());
}

TEST_F(AppIcon, ChoiceIsSavedThenShownAndRestoredNextStart) {
  ASSERT_TRUE(set_app_icon("ink", window_icon).has_value());
  EXPECT_EQ(read(file()), "ink");
  EXPECT_EQ(app_icon(), "ink");
  ASSERT_EQ(shown.size(), 1u);
  // Comparing addresses shows that the window is handed the compiled-in picture itself, not a
  // copy.
  EXPECT_EQ(shown[0].data(), picture(1).data());

  // The next start.
  CURRENT = 0;
  shown.clear();
  // The trailing newline is deliberate: restore must accept it although saving writes the bare
  // name.
  std::ofstream(file()) << "paper\n";
  restore(window_icon);
  EXPECT_EQ(app_icon(), "paper");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].data(), picture(2).data());
}

TEST_F(AppIcon, RestoreKeepsTheDefaultForAnythingElse) {
  fs::create_directories(file().parent_path());
  // "signal" is valid but already the default, so nothing needs showing. The other rows don't
  // match a name exactly, and are ignored without an error.
  for (const char* content : {"signal", "Paper", "", "ink paper"}) {
    SCOPED_TRACE(content);
    std::ofstream(file()) << content;
    restore(window_icon);
    EXPECT_EQ(CURRENT.load(), 0);
    EXPECT_TRUE(shown.empty());
  }
  fs::remove(file());
  restore(window_icon);
  EXPECT_EQ(CURRENT.load(), 0);
}

TEST_F(AppIcon, AChoiceThatCannotBeSavedIsNotShown) {
  // A folder where the file should be makes the write fail.
  fs::create_directories(file() / "in-the-way");
  auto set = set_app_icon("monogram", window_icon);
  ASSERT_FALSE(set.has_value());
  EXPECT_TRUE(set.error().starts_with("Couldn't save your app icon: ")) << set.error();
  EXPECT_EQ(app_icon(), "signal");
  // Saving comes before showing, so a failed write leaves both the current name and the window as
  // they were.
  EXPECT_TRUE(shown.empty());
}

TEST_F(AppIcon, WithoutAConfigurationFolderTheChoiceIsShownOnly) {
  // With neither variable set there is no place to save to. That counts as success, unlike a
  // failed write, and the choice lasts only for this run.
  ScopedEnv no_config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv no_home("HOME", std::nullopt);
  ASSERT_TRUE(set_app_icon("monogram", window_icon).has_value());
  EXPECT_EQ(app_icon(), "monogram");
  EXPECT_EQ(shown.size(), 1u);
}

} // namespace
} // namespace pellmora::app_icon
