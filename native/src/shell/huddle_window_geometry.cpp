/*
 * Computes where a huddle window opens and converts the remembered geometry to and from its JSON
 * file. place() tries the remembered spot first, then one derived from the main window or a
 * monitor. load() turns an unusable file into no geometry, which place() answers with the default
 * size.
 */
#include "shell/huddle_window_geometry.hpp"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "layer/plugins/files.hpp"

namespace pellmora::huddle_window {
namespace {

const Rect* first_containing(const std::vector<Rect>& monitors, double x, double y) {
  for (const auto& monitor : monitors) {
    if (monitor.contains(x, y))
      return &monitor;
  }
  return nullptr;
}

// A monitor smaller than the minimum still gets a window of the minimum size.
double fit(double size, double available, double minimum) {
  // With a minimum of 380 and 1280 available, 1500 becomes 1280 and 200 becomes 380. With only 300
  // available the result is 380, wider than the monitor.
  return std::max(std::min(size, std::max(available, minimum)), minimum);
}

} // namespace

bool Rect::contains(double px, double py) const {
  return px >= x && px < right() && py >= y && py < bottom();
}

Placement place(const std::optional<Geometry>& remembered, const std::vector<Rect>& monitors,
                const std::optional<Rect>& main) {
  double width = remembered ? remembered->width : kDefaultWidth;
  double height = remembered ? remembered->height : kDefaultHeight;

  if (remembered && !monitors.empty()) {
    // The anchor stands for the part of the window the user can grab. A window at x 100, y 50 and
    // 760 wide has it at (480, 62); the edges may hang off the monitor.
    const double ax = remembered->x + 0.5 * remembered->width;
    const double ay = remembered->y + kAnchorDrop;
    if (const Rect* on = first_containing(monitors, ax, ay)) {
      return {remembered->x, remembered->y, fit(width, on->width, kMinWidth),
              fit(height, on->height, kMinHeight)};
    }
  }

  // With no monitor to check against, the remembered position is dropped, but the remembered size
  // still counts.
  if (monitors.empty()) {
    return {kFallbackX, kFallbackY, std::max(width, kMinWidth), std::max(height, kMinHeight)};
  }

  const Rect* monitor = nullptr;
  if (main) {
    monitor = first_containing(monitors, main->x + 0.5 * main->width, main->y + 0.5 * main->height);
  }
  if (!monitor)
    monitor = &monitors.front();

  width = fit(width, monitor->width, kMinWidth);
  height = fit(height, monitor->height, kMinHeight);

  const Rect& beside = main ? *main : *monitor;
  // For a main window at (100, 100) that is 1200 wide and a huddle 760 wide, this gives x 500 and
  // y 172.
  double x = beside.right() - width - kRightMargin;
  double y = beside.y + kTopOffset;
  // The lower bound is applied last, so a window wider than the monitor starts at its left edge
  // instead of beyond it.
  x = std::max(std::min(x, monitor->right() - width), monitor->x);
  y = std::max(std::min(y, monitor->bottom() - height), monitor->y);
  return {x, y, width, height};
}

std::string window_title(std::string_view document_title) {
  return document_title.empty() ? std::string("Huddle") : std::string(document_title);
}

std::string to_json(const Geometry& geometry) {
  nlohmann::ordered_json out;
  out["x"] = geometry.x;
  out["y"] = geometry.y;
  out["width"] = geometry.width;
  out["height"] = geometry.height;
  return out.dump();
}

std::optional<Geometry> from_json(std::string_view text) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  // Parsing is told not to throw; malformed text yields a discarded value, which is not an object
  // and ends here too.
  if (!parsed.is_object())
    return std::nullopt;
  Geometry out;
  const std::pair<const char*, double*> fields[] = {
      {"x", &out.x}, {"y", &out.y}, {"width", &out.width}, {"height", &out.height}};
  for (const auto& [key, slot] : fields) {
    auto it = parsed.find(key);
    if (it == parsed.end() || !it->is_number())
      return std::nullopt;
    *slot = it->get<double>();
  }
  return out;
}

std::optional<Geometry> load(const std::filesystem::path& file) {
  auto text = plugins::files::read_text(file);
  if (!text)
    return std::nullopt;
  return from_json(*text);
}

void save(const std::filesystem::path& file, const Geometry& geometry) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  (void)plugins::files::write_whole(file, to_json(geometry));
}

} // namespace pellmora::huddle_window
