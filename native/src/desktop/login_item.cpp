/*
 * Wraps the autostart plugin for the login-item commands, and decides at start-up whether the main
 * window is hidden. The close-to-tray choice is written and read through one path helper, so both
 * sides agree on the file. hide_if_opened_at_login() gathers the arguments, the flag and the kept
 * choice, and hide_at_start() decides from those values alone.
 */
#include "desktop/login_item.hpp"

#include <algorithm>
#include <cstdio>

#include "core/text.hpp"
#include "layer/app.hpp"
#include "layer/plugins/files.hpp"
#include "layer/plugins/process.hpp"
#include "shell/paths.hpp"

namespace pellmora::login_item {
namespace fs = std::filesystem;
namespace autostart = plugins::autostart;
namespace files = plugins::files;

std::optional<bool> login_item_state(const autostart::LoginItem& item) {
  auto on = autostart::is_enabled(item);
  if (!on)
    return std::nullopt;
  return *on;
}

result<bool> login_item_set(const autostart::LoginItem& item, bool on) {
  auto changed = on ? autostart::enable(item) : autostart::disable(item);
  if (!changed)
    return fail(fill("Couldn't change opening at login: {}", changed.error()));
  // The answer is what the system now reports, not an echo of on, and a failed read-back comes out
  // as an error.
  return autostart::is_enabled(item);
}

std::optional<fs::path> close_to_tray_saved_at() {
  auto dir = paths::config_dir();
  if (!dir)
    return std::nullopt;
  return *dir / "close-to-tray";
}

void set_close_to_tray_remembered(bool on) {
  auto path = close_to_tray_saved_at();
  if (!path)
    return;
  std::error_code ignored;
  fs::create_directories(path->parent_path(), ignored);
  if (auto saved = files::write_whole(*path, on ? "on" : "off"); !saved)
    std::fprintf(stderr, "Pellmora: couldn't remember closing to the tray: %s\n",
                 saved.error().c_str());
}

bool close_to_tray_remembered() {
  auto path = close_to_tray_saved_at();
  if (!path)
    return false;
  auto text = files::read_text(*path);
  // Only a lower-case "on" counts; an unreadable file or other text means off.
  return text && files::trim(*text) == "on";
}

bool hide_at_start(std::span<const std::string> args, bool close_to_tray) {
  return close_to_tray && std::find(args.begin(), args.end(), kAtLogin) != args.end();
}

void hide_if_opened_at_login(layer::App& app, bool close_to_tray_flag) {
  const auto args = plugins::process::arguments();
  // The file is read only when the flag is false, because || stops at the first true value.
  if (!hide_at_start(args, close_to_tray_flag || close_to_tray_remembered()))
    return;
  if (layer::Window* main = app.window("main"))
    main->hide();
}

} // namespace pellmora::login_item
