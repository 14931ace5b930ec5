/*
 * Checks where a huddle window opens and how its position and size survive between runs. Placement
 * is tested as a plain calculation from a remembered geometry, the monitors and the main window.
 * The file tests then follow a geometry through its JSON text, saving and loading, where anything
 * unusable reads as no geometry and a failed save is ignored. The last test covers the recorded
 * geometry, which is shared by the process and so is reset around its use.
 */
#include "shell/huddle_window_geometry.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/huddle_window.hpp"
#include "tests/unit/shell_test_support.hpp"

namespace pellmora::huddle_window {
namespace {

namespace fs = std::filesystem;

// Makes a failed placement readable in the test output.
std::string show(const Placement& p) {
  std::ostringstream out;
  out << "(" << p.x << ", " << p.y << ") " << p.width << " x " << p.height;
  return out.str();
}

// A new window is 760 x 540, its right edge 40 inside the right edge of the main window and its
// top 72 below the main window's top. For the first case that gives x = 100 + 1200 - 760 - 40 =
// 500 and y = 100 + 72 = 172. Without a main window the first monitor takes its place: 1920 - 760
// - 40 = 1120.
TEST(HuddlePlacement, FollowsTheRuleForEveryWorkedCase) {
  const Rect full_hd{0, 0, 1920, 1080};
  const Rect main_window{100, 100, 1200, 800};
  struct Case {
    const char* name;
    // Empty on a first run, when no geometry has been remembered.
    std::optional<Geometry> remembered;
    std::vector<Rect> monitors;
    // Empty when the main window is minimised and gives no position to work from.
    std::optional<Rect> main;
    Placement expected;
  };
  // A remembered place is kept if its anchor, the point halfway across and 12 below the top, is on
  // a monitor. At x = 1540 the anchor is 1540 + 380 = 1920, just past the right edge; at (-380,
  // -12) it is exactly (0, 0), which counts. New places are pushed inside the monitor: the main
  // window at 5000 would give x = 5000, which becomes 1920 - 760 = 1160. The minimum size of 380 x
  // 300 wins even over a smaller monitor.
  const std::vector<Case> cases = {
      {"first run beside the main window",
       std::nullopt,
       {full_hd},
       main_window,
       {500, 172, 760, 540}},
      {"main window minimised: against the first monitor",
       std::nullopt,
       {full_hd},
       std::nullopt,
       {1120, 72, 760, 540}},
      {"remembered place on a monitor keeps x and y even when it overhangs",
       Geometry{1500, 200, 760, 540},
       {full_hd},
       main_window,
       {1500, 200, 760, 540}},
      {"remembered size larger than the monitor is fitted, place kept",
       Geometry{0, 0, 3000, 2000},
       {full_hd},
       main_window,
       {0, 0, 1920, 1080}},
      {"no monitors: fallback place, at least the minimum size",
       std::nullopt,
       {},
       main_window,
       {120, 120, 760, 540}},
      {"no monitors and a tiny remembered size",
       Geometry{10, 10, 200, 100},
       {},
       std::nullopt,
       {120, 120, 380, 300}},
      {"remembered place on a monitor that is gone: size kept, placed by the main window",
       Geometry{3000, 100, 700, 500},
       {full_hd},
       main_window,
       {560, 172, 700, 500}},
      {"anchor on the right edge is off the monitor (right edge exclusive)",
       Geometry{1540, 100, 760, 540},
       {full_hd},
       std::nullopt,
       {1120, 72, 760, 540}},
      {"anchor on the left and top edges counts as on the monitor (inclusive)",
       Geometry{-380, -12, 760, 540},
       {full_hd},
       std::nullopt,
       {-380, -12, 760, 540}},
      {"monitor smaller than the minimum still gets the minimum size",
       std::nullopt,
       {{0, 0, 300, 200}},
       std::nullopt,
       {0, 0, 380, 300}},
      {"main window on the second monitor",
       std::nullopt,
       {full_hd, {1920, 0, 1280, 1024}},
       Rect{2000, 50, 1000, 700},
       {2200, 122, 760, 540}},
      {"main window centre on no monitor: first monitor, still beside the main window",
       std::nullopt,
       {full_hd},
       Rect{5000, 5000, 800, 600},
       {1160, 540, 760, 540}},
      {"window pushed inside the monitor when the main window hugs the left edge",
       std::nullopt,
       {full_hd},
       Rect{0, 0, 400, 300},
       {0, 72, 760, 540}},
      {"scaled monitors arrive as logical rectangles",
       std::nullopt,
       {{0, 0, 1280, 720}},
       std::nullopt,
       {480, 72, 760, 540}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Placement got = place(c.remembered, c.monitors, c.main);
    EXPECT_EQ(got, c.expected) << show(got);
  }
}

TEST(HuddlePlacement, WindowTitleFallsBackOnlyForAnEmptyTitle) {
  EXPECT_EQ(window_title(""), "Huddle");
  // A single space is a title like any other; only a length of zero brings the fallback.
  EXPECT_EQ(window_title(" "), " ");
  EXPECT_EQ(window_title("Design review"), "Design review");
}

// Whole numbers keep a decimal part, so 1210 is written as 1210.0. The exact text is compared, so
// a change in key order or spacing fails too.
TEST(HuddleGeometryFile, WritesCompactJsonInFieldOrder) {
  EXPECT_EQ(to_json({1210, 144, 760, 540}),
            R"({"x":1210.0,"y":144.0,"width":760.0,"height":540.0})");
  EXPECT_EQ(to_json({-10.5, 0, 380, 300}), R"({"x":-10.5,"y":0.0,"width":380.0,"height":300.0})");
}

// Key order, extra keys and whole numbers are accepted. One missing or non-numeric field rejects
// the whole object, so a half-filled geometry can't come out.
TEST(HuddleGeometryFile, ReadsOnlyObjectsWithAllFourNumbers) {
  struct Case {
    const char* text;
    std::optional<Geometry> expected;
  };
  const std::vector<Case> cases = {
      {R"({"x":1210.0,"y":144.0,"width":760.0,"height":540.0})", Geometry{1210, 144, 760, 540}},
      {R"({"height":5,"width":4,"y":2,"x":1,"extra":"ignored"})", Geometry{1, 2, 4, 5}},
      {R"({"x":1,"y":2,"width":3})", std::nullopt},
      {R"({"x":1,"y":2,"width":3,"height":"4"})", std::nullopt},
      {R"({"x":1,"y":2,"width":3,"height":null})", std::nullopt},
      {R"([1,2,3,4])", std::nullopt},
      {R"({"x":1,"y":2,"width":3,"height":4)", std::nullopt},
      {"", std::nullopt},
      {"\xff\xfe", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(from_json(c.text), c.expected);
  }
}

TEST(HuddleGeometryFile, MissingUnreadableOrPartialFilesAreNoGeometry) {
  shell_testing::TempDir dir;
  EXPECT_EQ(load(dir.path() / "missing.json"), std::nullopt);
  EXPECT_EQ(load(dir.path()), std::nullopt); // a folder, not a file

  const auto partial = dir.path() / "partial.json";
  // The unnamed stream is closed at the end of this statement, so the text is on disk before it is
  // loaded.
  std::ofstream(partial) << R"({"x":1,"y":2,"wid)";
  EXPECT_EQ(load(partial), std::nullopt);

  if (::geteuid() != 0) { // root reads any file
    const auto locked = dir.path() / "locked.json";
    std::ofstream(locked) << R"({"x":1,"y":2,"width":3,"height":4})";
    // Removing a file needs rights on its folder, not on the file, so the temporary folder can
    // still be cleared.
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(load(locked), std::nullopt);
  }
}

TEST(HuddleGeometryFile, SaveCreatesFoldersAndReplacesTheWholeFile) {
  shell_testing::TempDir dir;
  // Neither `a` nor `b` exists yet, so the first save has to create both.
  const auto file = dir.path() / "a" / "b" / kFileName;
  save(file, {1, 2, 3, 4});
  EXPECT_EQ(load(file), (Geometry{1, 2, 3, 4}));
  save(file, {5, 6, 700, 800});
  // Reads the raw text rather than loading it, so anything left of the first save would show.
  EXPECT_EQ(shell_testing::read(file), R"({"x":5.0,"y":6.0,"width":700.0,"height":800.0})");
  // Nothing but the file is left behind in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(HuddleGeometryFile, SaveIntoAnUnwritablePlaceIsIgnored) {
  shell_testing::TempDir dir;
  // An ordinary file stands where a folder is needed. Unlike missing permissions, this makes the
  // save fail for root as well.
  const auto blocker = dir.path() / "not-a-folder";
  std::ofstream(blocker) << "x";
  save(blocker / kFileName, {1, 2, 3, 4}); // must neither throw nor crash
  EXPECT_EQ(shell_testing::read(blocker), "x");
}

TEST(HuddleRemember, WritesOnlyARecordedGeometryToTheConfigurationFolder) {
  shell_testing::TempDir dir;
  shell_testing::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  // Clears any geometry recorded earlier in the process, so that `remember` has nothing to write.
  reset_for_tests();
  const auto file = saved_at();
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, dir.path() / "app.pellmora.desktop" / "huddle-window.json");

  // Nothing recorded: an existing file is left alone.
  fs::create_directories(file->parent_path());
  // This text isn't valid geometry, so any write by `remember` would change it visibly.
  std::ofstream(*file) << "keep me";
  remember();
  EXPECT_EQ(shell_testing::read(*file), "keep me");
  EXPECT_EQ(recorded(), std::nullopt);
  reset_for_tests();
}

} // namespace
} // namespace pellmora::huddle_window
