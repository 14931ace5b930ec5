#pragma once
// The screen-drawing overlay: a hidden, transparent, click-through window that a huddle page
// announces ("screen_marks_expect") just before it opens it as a pop-up. On this platform
// no display is offered and the overlay is never shown.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "layer/window.hpp"

namespace pellmora::layer {
class App;
}

namespace pellmora::screen_marks {

using Clock = std::chrono::steady_clock;

inline constexpr const char* kLabelPrefix = "screen-marks-";
inline constexpr std::chrono::milliseconds kExpectWindow{2000};

// Whether an announcement made at `announced` still counts at `now` (at most 2 s old; an
// instant in the future counts as no time at all).
bool fresh(Clock::time_point announced, Clock::time_point now);

// The time announcements are measured by: the steady clock, or the instant a test fixed.
Clock::time_point clock_now();

// Command "screen_marks_expect": the next "about:blank" pop-up is the overlay. A newer
// announcement replaces an older one.
void expect(Clock::time_point now = clock_now());
// Takes the announcement out, whatever its age; true when there was a fresh one.
bool take_expected(Clock::time_point now = clock_now());

// The attributes of overlay number n, built for the page's pop-up request.
layer::WindowOptions overlay_options(std::uint32_t n, const layer::NewWindowRequest& request);
// Closes any overlay, then builds a new one for the request; nullptr refuses it.
layer::Window* open(layer::App& app, const layer::NewWindowRequest& request);

// The open overlays.
std::vector<layer::Window*> marks_windows(layer::App& app);
// Command "screen_marks_close" (and page loads and the end of the main window).
void close(layer::App& app);

// Command "screen_marks_displays": {"displays": [], "cursor": null} here.
nlohmann::ordered_json displays();
// Command "screen_marks_show": moves nothing here and answers false.
bool show(layer::App& app, std::uint32_t id);

// Tests only: forget the announcement, start the labels at 1 again and use the steady clock.
void reset_for_tests();
// Tests only: measure announcements at `at` instead of the steady clock, so a slow machine
// cannot age them.
void fix_clock_for_tests(Clock::time_point at);

} // namespace pellmora::screen_marks
