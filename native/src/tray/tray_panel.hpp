#pragma once
// The tray panel: a small borderless window showing "tray.html", dropped down at the top
// right of the primary monitor from the tray menu's "Open panel". Created on the first
// opening and never closed after that, only hidden, so its page keeps its state and keeps
// receiving "tray:state". Every function here runs on the main thread.

#include <chrono>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "layer/window.hpp"

namespace pellmora::layer {
class App;
}

namespace pellmora::tray {

inline constexpr const char* kPanelLabel = "tray";
inline constexpr const char* kMainLabel = "main";
inline constexpr double kPanelWidth = 380;
inline constexpr double kPanelMargin = 12;
inline constexpr double kMinPanelHeight = 160;
inline constexpr double kMaxPanelHeight = 900;
// Matches the page's leave animation.
inline constexpr std::chrono::milliseconds kHideDelay{170};

// The panel's top-left corner on a monitor, in logical pixels: 12 from its top and right
// edges, never left of its left edge.
layer::LogicalPosition panel_origin(const layer::Monitor& monitor);
// The height the page asks for, kept within 160 to 900.
double clamp_height(double height);
// The panel window as it is created (hidden; the opening shows it).
layer::WindowOptions panel_options();

// The primary monitor in physical pixels, or nothing when there is none.
std::optional<layer::Monitor> primary_monitor();

// The tray menu's "Open panel": creates the window if needed, cancels a pending hide, sends
// "tray:refresh", then sizes, places, shows and focuses it.
void open_panel(layer::App& app);
// Sends "tray:leave" and hides a visible panel 170 ms later, unless it is opened again
// before then. Does nothing when the panel is hidden, missing or already hiding.
void hide_panel(layer::App& app);
// "tray_size_panel": stores the clamped height and, when the window exists, resizes it
// downwards from the corner where it was opened.
void tray_size_panel(layer::App& app, double height);
// Shows, unminimises and focuses the main window, when there is one.
void show_main(layer::App& app);
// "tray_open_main": hides the panel, shows the main window and, with a target (null counts
// as none), sends it unchanged to the main window as "tray:navigate".
void tray_open_main(layer::App& app, const std::optional<nlohmann::json>& target);

// How the delayed hide waits. By default a timeout on the main loop; tests take the
// callback and run it when they choose. An empty function restores the default.
using Later = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
void set_later(Later later);

} // namespace pellmora::tray
