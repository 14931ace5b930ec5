#pragma once
// The main window and the huddle pop-out windows: the page's "about:blank" pop-ups become
// huddle windows ("huddle-{n}") placed where the user last had one, or the screen-drawing
// overlay when one was announced. The last normal place is kept in "huddle-window.json".
// Everything here runs on the main thread.

#include <filesystem>
#include <optional>
#include <vector>

#include "core/result.hpp"
#include "layer/window.hpp"
#include "shell/huddle_window_geometry.hpp"

namespace pellmora::layer {
class App;
}

namespace pellmora::huddle_window {

inline constexpr const char* kLabelPrefix = "huddle-";

// Builds the declared window "main" with the page-load hook (closes pop-outs and the
// overlay) and the new-window handler. A configuration without it is an internal fault.
result<layer::Window*> build_main(layer::App& app);

// The new-window handler of the main window: nullptr refuses the request.
layer::Window* on_new_window(layer::Window& opener, const layer::NewWindowRequest& request);
// Opens a huddle window for the request; nullptr when it cannot be built.
layer::Window* open(layer::App& app, const layer::NewWindowRequest& request);

// Called first for every window event: records a huddle window's normal geometry once it
// differs from where the window was opened, writes the last one when a huddle window goes,
// and closes pop-outs and the overlay with the main window.
void on_window_event(layer::Window& window, const layer::WindowEvent& event);

// Writes the last recorded geometry, if there is one; touches nothing otherwise.
void remember();
// "huddle-window.json" in the configuration folder; nothing without one.
std::optional<std::filesystem::path> saved_at();

std::vector<layer::Window*> huddle_windows(layer::App& app);
// Command "huddle_window_close": destroys every huddle window.
void close_all(layer::App& app);
// Command "huddle_window_focus": brings every huddle window forward; false when none is open.
bool huddle_window_focus(layer::App& app);

// The geometry held now: nothing before it was loaded or when there is none.
std::optional<Geometry> recorded();
// Tests only: back to "not loaded" and labels from 1.
void reset_for_tests();

} // namespace pellmora::huddle_window
