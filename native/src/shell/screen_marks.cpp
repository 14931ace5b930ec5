/*
 * Tells the drawing overlay's pop-up from an ordinary huddle pop-up and builds its window.
 * expect() stores an instant, take_expected() removes it and says whether it was recent enough,
 * and open() replaces any overlay already there. The announcement and the fixed clock share one
 * mutex. The window is built hidden, and show() leaves it so.
 */
#include "shell/screen_marks.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "core/text.hpp"
#include "layer/app.hpp"

namespace pellmora::screen_marks {
namespace {

std::mutex g_expected_lock; // the announcement and the fixed clock
std::optional<Clock::time_point> g_expected;
std::optional<Clock::time_point> g_fixed_now;
std::atomic<std::uint32_t> g_next{1};

bool is_overlay(const std::string& label) {
  return std::string_view(label).starts_with(kLabelPrefix);
}

} // namespace

bool fresh(Clock::time_point announced, Clock::time_point now) {
  // For an announcement at 10 s, 12 s gives an age of exactly 2000 ms and still counts, while
  // 12.001 s does not. A reading of 9.5 s gives age zero and counts.
  const auto age = now > announced ? now - announced : Clock::duration::zero();
  return age <= kExpectWindow;
}

Clock::time_point clock_now() {
  std::lock_guard lock(g_expected_lock);
  return g_fixed_now.value_or(Clock::now());
}

void expect(Clock::time_point now) {
  // The default argument calls clock_now(), which takes this same mutex, but it is evaluated
  // before the body runs. Calling clock_now() below this line would lock the mutex twice on one
  // thread.
  std::lock_guard lock(g_expected_lock);
  g_expected = now;
}

bool take_expected(Clock::time_point now) {
  std::optional<Clock::time_point> announced;
  {
    std::lock_guard lock(g_expected_lock);
    // Taken and cleared in one step under the lock, so a stale announcement cannot linger and two
    // callers cannot both get the same one.
    announced = std::exchange(g_expected, std::nullopt);
  }
  return announced && fresh(*announced, now);
}

layer::WindowOptions overlay_options(std::uint32_t n, const layer::NewWindowRequest& request) {
  layer::WindowOptions options;
  options.label = fill("{}{}", kLabelPrefix, n);
  options.url = request.url;
  options.title = "Drawings on your screen";
  options.size = layer::LogicalSize{320, 200};
  options.resizable = false;
  options.visible = false;
  options.transparent = true;
  options.decorations = false;
  options.always_on_top = true;
  options.focused = false;
  options.focusable = false;
  options.content_protected = true;
  options.visible_on_all_workspaces = true;
  options.skip_taskbar = true;
  // The options keep a pointer to the caller's request, so they must not be used after it is gone.
  options.popup_of = &request;
  return options;
}

layer::Window* open(layer::App& app, const layer::NewWindowRequest& request) {
  // Closing first keeps overlays from piling up; if the build then fails, none is left open.
  close(app);
  auto built = app.build_window(overlay_options(g_next.fetch_add(1), request));
  if (!built) {
    std::fprintf(stderr, "Pellmora: couldn't open the window for marks on your screen: %s\n",
                 built.error().c_str());
    return nullptr;
  }
  // Clicks go to whatever lies under the drawings; without this the overlay still works.
  (void)(*built)->set_ignore_cursor_events(true);
  return *built;
}

std::vector<layer::Window*> marks_windows(layer::App& app) {
  std::vector<layer::Window*> out;
  for (layer::Window* window : app.windows()) {
    if (is_overlay(window->label()))
      out.push_back(window);
  }
  return out;
}

void close(layer::App& app) {
  for (layer::Window* window : marks_windows(app))
    window->destroy();
}

nlohmann::ordered_json displays() {
  nlohmann::ordered_json out;
  out["displays"] = nlohmann::ordered_json::array();
  out["cursor"] = nullptr;
  return out;
}

bool show(layer::App& app, std::uint32_t) {
  // The overlay is never moved onto a display here; it stays hidden.
  (void)marks_windows(app);
  return false;
}

void reset_for_tests() {
  {
    std::lock_guard lock(g_expected_lock);
    g_expected.reset();
    g_fixed_now.reset();
  }
  g_next.store(1);
}

void fix_clock_for_tests(Clock::time_point at) {
  std::lock_guard lock(g_expected_lock);
  g_fixed_now = at;
}

} // namespace pellmora::screen_marks
