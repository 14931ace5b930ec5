#pragma once
// The app icon: one of four pictures for the main window and the tray, kept across runs
// in "app-icon" in the configuration folder.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pellmora::layer {
class App;
}

namespace pellmora::app_icon {

// The chosen icon's number; every reader treats a value above 3 as 0 ("signal").
inline std::atomic<std::uint8_t> CURRENT{0};

inline constexpr std::array<std::string_view, 4> kNames = {"signal", "ink", "paper", "monogram"};

// "signal" for 0 and for anything above 3.
std::string_view name_of(unsigned number);
// Exact, case-sensitive match.
std::optional<std::uint8_t> number_of(std::string_view name);
// The icon's 512 x 512 PNG, compiled in.
std::span<const std::uint8_t> picture(unsigned number);

// The configuration folder joined with "app-icon"; nothing without a configuration folder.
std::optional<std::filesystem::path> saved_at();

// Gives the main window a PNG as its icon when the window exists; failures are ignored.
using WindowIcon = std::function<void(std::span<const std::uint8_t> png)>;
// The WindowIcon for the application's window "main". Main thread only.
WindowIcon main_window(layer::App& app);

// Command "app_icon": the name of CURRENT.
std::string app_icon();
// Command "set_app_icon" {name}: saves the choice, then shows it.
result<> set_app_icon(std::string_view name, const WindowIcon& window_icon);
// Sets CURRENT, gives the main window the picture, and rebuilds the tray icon.
void show(std::uint8_t number, const WindowIcon& window_icon);
// At start: shows the saved icon when it is "ink", "paper" or "monogram".
void restore(const WindowIcon& window_icon);

} // namespace pellmora::app_icon
