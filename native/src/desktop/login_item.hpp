#pragma once
// Opening at login: the login-item commands, and the check at the end of start-up that
// starts hidden when the program was opened at login with closing to the tray on.
//
// Closing to the tray is the page's choice and reaches the native side only after the
// page has loaded, which is after start-up. So the choice is also kept in the file
// "close-to-tray" ("on" or "off") in the configuration folder: the tray's
// "tray_set_close_to_tray" writes it with set_close_to_tray_remembered(), and the check
// at start reads it.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/result.hpp"
#include "layer/plugins/autostart.hpp"

namespace pellmora::layer {
class App;
}

namespace pellmora::login_item {

inline constexpr const char* kAtLogin = "--at-login";

// Command "login_item_state": on or off, nothing when the entry can't be read.
std::optional<bool> login_item_state(const plugins::autostart::LoginItem& item);
// Command "login_item_set" {on}: the state read back after the change.
result<bool> login_item_set(const plugins::autostart::LoginItem& item, bool on);

// The configuration folder joined with "close-to-tray".
std::optional<std::filesystem::path> close_to_tray_saved_at();
// Keeps the close-to-tray choice for the next start; failures go to standard error.
void set_close_to_tray_remembered(bool on);
// The kept choice; off when nothing was kept (the default on this platform).
bool close_to_tray_remembered();

// Whether a start with these arguments should hide the main window.
bool hide_at_start(std::span<const std::string> args, bool close_to_tray);
// The last step of start-up: hides "main" for a start at login while closing to the tray
// is on, by the tray record's flag or the kept choice. Main thread only.
void hide_if_opened_at_login(layer::App& app, bool close_to_tray_flag);

} // namespace pellmora::login_item
