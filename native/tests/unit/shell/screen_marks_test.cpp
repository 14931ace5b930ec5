#include "shell/screen_marks.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace pellmora::screen_marks {
namespace {

using namespace std::chrono_literals;

const Clock::time_point t0 = Clock::time_point(1000s);

TEST(ScreenMarksExpectation, CountsForTwoSecondsOnTheMonotonicClock) {
  EXPECT_TRUE(fresh(t0, t0));
  EXPECT_TRUE(fresh(t0, t0 + 2000ms));
  EXPECT_FALSE(fresh(t0, t0 + 2001ms));
  EXPECT_FALSE(fresh(t0, t0 + 2500ms));
  EXPECT_TRUE(fresh(t0 + 5s, t0)); // an instant in the future counts as no time at all
}

TEST(ScreenMarksExpectation, IsTakenByTheNextPopUpWhateverItsAge) {
  reset_for_tests();
  EXPECT_FALSE(take_expected(t0));

  expect(t0);
  EXPECT_TRUE(take_expected(t0 + 1s));
  EXPECT_FALSE(take_expected(t0 + 1s)); // gone once taken

  expect(t0);
  EXPECT_FALSE(take_expected(t0 + 2500ms)); // stale: the pop-up becomes a huddle window
  EXPECT_FALSE(take_expected(t0 + 2500ms)); // and the stale one is gone too

  expect(t0);
  expect(t0 + 3s); // a newer announcement replaces the older one
  EXPECT_TRUE(take_expected(t0 + 4s));
  reset_for_tests();
}

TEST(ScreenMarksOverlay, IsBuiltHiddenTransparentAndOutOfTheWay) {
  layer::NewWindowRequest request;
  request.url = "about:blank";
  const auto options = overlay_options(7, request);
  EXPECT_EQ(options.label, "screen-marks-7");
  EXPECT_EQ(options.url, "about:blank");
  EXPECT_EQ(options.title, "Drawings on your screen");
  ASSERT_TRUE(options.size);
  EXPECT_EQ(options.size->width, 320);
  EXPECT_EQ(options.size->height, 200);
  EXPECT_FALSE(options.resizable);
  EXPECT_FALSE(options.visible);
  EXPECT_TRUE(options.transparent);
  EXPECT_FALSE(options.decorations);
  EXPECT_TRUE(options.always_on_top);
  EXPECT_FALSE(options.focused);
  EXPECT_FALSE(options.focusable);
  EXPECT_TRUE(options.content_protected);
  EXPECT_TRUE(options.visible_on_all_workspaces);
  EXPECT_TRUE(options.skip_taskbar);
  EXPECT_EQ(options.popup_of, &request);
}

} // namespace
} // namespace pellmora::screen_marks
