#pragma once
// Where a huddle window opens, and the file that remembers where the user last had it.
// Pure: no GTK. All values are logical pixels.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellmora::huddle_window {

inline constexpr const char* kFileName = "huddle-window.json";

// The remembered place: outer top-left corner (frame included) and inner size.
struct Geometry {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  // Left and top edges inclusive, right and bottom edges exclusive.
  bool contains(double px, double py) const;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
};

// Where a new huddle window goes: outer position and inner size.
struct Placement {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};

inline constexpr double kDefaultWidth = 760, kDefaultHeight = 540;
inline constexpr double kMinWidth = 380, kMinHeight = 300;
inline constexpr double kRightMargin = 40, kTopOffset = 72, kAnchorDrop = 12;
inline constexpr double kFallbackX = 120, kFallbackY = 120;

// Places a new huddle window. A remembered place whose top-centre anchor lies on a monitor
// is kept (only its size is fitted to that monitor); otherwise the window goes near the top
// right of the main window (`main`, when it is visible and not minimised) or of the monitor.
Placement place(const std::optional<Geometry>& remembered, const std::vector<Rect>& monitors,
                const std::optional<Rect>& main);

// The window title for a document title: "Huddle" when it is empty.
std::string window_title(std::string_view document_title);

// {"x":..,"y":..,"width":..,"height":..}, compact, keys in that order.
std::string to_json(const Geometry& geometry);
// Nothing unless the text is a JSON object holding the four numbers; other keys are ignored.
std::optional<Geometry> from_json(std::string_view text);

// Reading: a missing, unreadable or malformed file is no geometry.
std::optional<Geometry> load(const std::filesystem::path& file);
// Writes the file whole after creating its folders; failures are ignored.
void save(const std::filesystem::path& file, const Geometry& geometry);

} // namespace pellmora::huddle_window
