/*
 * Opens the page's blank pop-ups as huddle windows and carries the last place the user chose from
 * one window, and one run, to the next. Opening takes the held geometry, or reads the file on
 * first use, turns it into a placement and notes that placement under the window's label. Move and
 * resize events replace the held geometry once the window has left its placement, and a destroyed
 * huddle window has it written to disk. The held geometry sits behind a mutex; the placements have
 * no lock and depend on staying on the main thread.
 */
#include "shell/huddle_window.hpp"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

#include "core/text.hpp"
#include "layer/app.hpp"
#include "shell/paths.hpp"
#include "shell/screen_marks.hpp"

namespace pellmora::huddle_window {
namespace {

constexpr const char* kMainLabel = "main";

// The remembered place: not loaded until the first huddle window of the run.
struct Last {
  bool loaded = false;
  std::optional<Geometry> geometry;
};

std::mutex g_last_lock;
Last g_last;
std::atomic<std::uint32_t> g_next{1};

// Where each open huddle window was placed, until the user first moves or resizes it: the
// window system reports that first placement too, and it is no choice of the user's.
// Main thread only.
std::map<std::string, Placement, std::less<>> g_placed;

bool is_huddle(const std::string& label) {
  return std::string_view(label).starts_with(kLabelPrefix);
}

std::optional<Geometry> loaded_geometry() {
  {
    std::lock_guard lock(g_last_lock);
    if (g_last.loaded)
      return g_last.geometry;
  }
  // Read outside the lock; only the main thread loads, so nothing races to fill it.
  std::optional<Geometry> read;
  if (auto file = saved_at())
    read = load(*file);
  std::lock_guard lock(g_last_lock);
  // record() sets this flag too, so a place taken from a live window is not replaced by the one in
  // the file.
  if (!g_last.loaded) {
    // Set even when nothing was read, so a missing or malformed file is not tried again for the
    // next window.
    g_last.loaded = true;
    g_last.geometry = read;
  }
  return g_last.geometry;
}

std::vector<Rect> logical_monitors(const layer::App& app) {
  std::vector<Rect> out;
  auto monitors = app.monitors();
  if (!monitors)
    return out;
  for (const auto& m : *monitors) {
    // Placement works in logical pixels: at scale 2, a monitor 3840 wide at x 1920 becomes 1920
    // wide at x 960. A scale of zero or below is read as 1 to keep the division meaningful.
    const double scale = m.scale_factor > 0 ? m.scale_factor : 1.0;
    out.push_back(
        {m.position.x / scale, m.position.y / scale, m.size.width / scale, m.size.height / scale});
  }
  return out;
}

// The main window's frame counts only while it is visible and not minimised.
std::optional<Rect> main_frame(const layer::App& app) {
  layer::Window* main = app.window(kMainLabel);
  if (!main || !main->is_visible() || main->is_minimized())
    return std::nullopt;
  const double scale = main->scale_factor();
  auto position = main->outer_position();
  auto size = main->outer_size();
  // The negated comparison also refuses a NaN scale, which a plain test for zero or less would let
  // through.
  if (!(scale > 0) || !position || !size)
    return std::nullopt;
  return Rect{position->x / scale, position->y / scale, size->width / scale, size->height / scale};
}

// Allows less than one logical pixel of difference on each value, to absorb rounding. At scale
// 1.5, x 101 is 151.5 physical pixels; reported as 151 it comes back as about 100.67, which is
// still the same place.
bool same_place(const Placement& placed, const Geometry& now) {
  return std::abs(placed.x - now.x) < 1 && std::abs(placed.y - now.y) < 1 &&
         std::abs(placed.width - now.width) < 1 && std::abs(placed.height - now.height) < 1;
}

void record(layer::Window& window) {
  // These states say nothing about where the normal window belongs, so the geometry held before
  // them is kept.
  if (window.is_fullscreen() || window.is_minimized() || window.is_maximized())
    return;
  const double scale = window.scale_factor();
  auto position = window.outer_position();
  // Outer position goes with inner size, the same pair a Placement holds. Storing the outer size
  // instead would make each reopened window larger by its frame.
  auto size = window.inner_size();
  if (!(scale > 0) || !position || !size)
    return;
  const Geometry geometry{position->x / scale, position->y / scale, size->width / scale,
                          size->height / scale};
  if (auto placed = g_placed.find(window.label()); placed != g_placed.end()) {
    if (same_place(placed->second, geometry))
      return;
    // From now on every normal move counts, even one that brings the window back to exactly where
    // it opened.
    g_placed.erase(placed);
  }
  std::lock_guard lock(g_last_lock);
  g_last.loaded = true;
  g_last.geometry = geometry;
}

} // namespace

result<layer::Window*> build_main(layer::App& app) {
  const WindowDeclaration* declared = nullptr;
  for (const auto& window : app.context().config.windows) {
    if (window.label == kMainLabel)
      declared = &window;
  }
  if (!declared) {
    std::fprintf(stderr, "Pellmora: internal fault: expected the configuration has the main "
                         "window, but it declares none\n");
    std::abort();
  }
  auto options = layer::WindowOptions::from(*declared);
  // Loading a page replaces the one that wrote the pop-ups, so they are destroyed rather than left
  // without their owner.
  options.on_page_load = [](layer::Window& window, const std::string&) {
    close_all(window.app());
    screen_marks::close(window.app());
  };
  options.on_new_window = on_new_window;
  return app.build_window(std::move(options));
}

layer::Window* on_new_window(layer::Window& opener, const layer::NewWindowRequest& request) {
  // The web client opens its pop-ups as "about:blank" and writes them itself.
  if (request.url != "about:blank")
    return nullptr;
  // Asking uses the announcement up, so it turns at most one pop-up into the overlay. Requests
  // with another address have already returned and leave it in place.
  if (screen_marks::take_expected())
    return screen_marks::open(opener.app(), request);
  return open(opener.app(), request);
}

layer::Window* open(layer::App& app, const layer::NewWindowRequest& request) {
  // The number is spent even if the build fails, which leaves a gap in the labels rather than a
  // repeat.
  const std::uint32_t n = g_next.fetch_add(1);
  const Placement at = place(loaded_geometry(), logical_monitors(app), main_frame(app));

  layer::WindowOptions options;
  options.label = fill("{}{}", kLabelPrefix, n);
  options.url = request.url;
  options.title = "Huddle";
  options.size = layer::LogicalSize{at.width, at.height};
  options.position = layer::LogicalPosition{at.x, at.y};
  options.min_size = layer::LogicalSize{kMinWidth, kMinHeight};
  options.popup_of = &request;
  options.on_title = [](layer::Window& window, const std::string& title) {
    window.set_title(window_title(title));
  };
  auto built = app.build_window(std::move(options));
  if (!built) {
    std::fprintf(stderr, "Pellmora: couldn't open the huddle's window: %s\n",
                 built.error().c_str());
    return nullptr;
  }
  g_placed[(*built)->label()] = at;
  return *built;
}

void on_window_event(layer::Window& window, const layer::WindowEvent& event) {
  const std::string& label = window.label();
  switch (event.kind) {
  case layer::WindowEventKind::Moved:
  case layer::WindowEventKind::Resized:
    if (is_huddle(label))
      record(window);
    break;
  case layer::WindowEventKind::Destroyed:
    if (is_huddle(label)) {
      g_placed.erase(label);
      // Writing here instead of in record() means dragging a window does not write the file at
      // every step.
      remember();
    } else if (label == kMainLabel) {
      close_all(window.app());
      screen_marks::close(window.app());
    }
    break;
  default:
    break;
  }
}

void remember() {
  std::optional<Geometry> geometry;
  {
    // The geometry is copied under the lock and written after it is released, so slow file access
    // does not hold the mutex.
    std::lock_guard lock(g_last_lock);
    geometry = g_last.geometry;
  }
  if (!geometry)
    return;
  if (auto file = saved_at())
    save(*file, *geometry);
}

std::optional<std::filesystem::path> saved_at() {
  auto folder = paths::config_dir();
  if (!folder)
    return std::nullopt;
  return *folder / kFileName;
}

std::vector<layer::Window*> huddle_windows(layer::App& app) {
  std::vector<layer::Window*> out;
  for (layer::Window* window : app.windows()) {
    if (is_huddle(window->label()))
      out.push_back(window);
  }
  return out;
}

void close_all(layer::App& app) {
  // Walks a list collected beforehand, so destroying a window does not change the sequence being
  // iterated.
  for (layer::Window* window : huddle_windows(app))
    window->destroy();
}

bool huddle_window_focus(layer::App& app) {
  auto windows = huddle_windows(app);
  for (layer::Window* window : windows) {
    // The window is restored and shown before it asks for focus, because a minimised or hidden one
    // has nothing to focus.
    window->unminimize();
    window->show();
    window->set_focus();
  }
  return !windows.empty();
}

std::optional<Geometry> recorded() {
  std::lock_guard lock(g_last_lock);
  return g_last.geometry;
}

void reset_for_tests() {
  {
    std::lock_guard lock(g_last_lock);
    g_last = Last{};
  }
  g_placed.clear();
  g_next.store(1);
}

} // namespace pellmora::huddle_window
