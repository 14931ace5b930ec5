/*
 * Maps an icon name to a number, stores the choice and pushes the matching picture to the main
 * window and the tray. set_app_icon() goes from name to number to file and then calls show();
 * restore() reads the same file back and joins at show(). The number is both the index in kNames
 * and the case in picture(), so those two must stay in the same order. CURRENT is the shared
 * state, written by show() and read by app_icon().
 */
#include "desktop/app_icon.hpp"

#include "core/text.hpp"
#include "layer/app.hpp"
#include "layer/plugins/files.hpp"
#include "layer/plugins/window_icon.hpp"
#include "shell/paths.hpp"
#include "tray/tray.hpp"

namespace pellmora::app_icon {
namespace fs = std::filesystem;
namespace {

// The pictures in native/icons, as bytes (see native/icons/make-icons).
constexpr std::uint8_t kSignal[] = {
#include "icons/signal.png.inc"
};
constexpr std::uint8_t kInk[] = {
#include "icons/ink.png.inc"
};
constexpr std::uint8_t kPaper[] = {
#include "icons/paper.png.inc"
};
constexpr std::uint8_t kMonogram[] = {
#include "icons/monogram.png.inc"
};

} // namespace

std::string_view name_of(unsigned number) {
  // Checked before indexing, so 200 gives entry 0 instead of reading past the array.
  return kNames[number > 3 ? 0 : number];
}

std::optional<std::uint8_t> number_of(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name)
      return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// The span points into static data, so callers may hold it without copying.
std::span<const std::uint8_t> picture(unsigned number) {
  switch (number) {
  case 1:
    return kInk;
  case 2:
    return kPaper;
  case 3:
    return kMonogram;
  default:
    return kSignal;
  }
}

std::optional<fs::path> saved_at() {
  auto dir = paths::config_dir();
  if (!dir)
    return std::nullopt;
  return *dir / "app-icon";
}

WindowIcon main_window(layer::App& app) {
  // Holds app by reference, so app must outlive the returned function. The window is looked up at
  // each call, not captured.
  return [&app](std::span<const std::uint8_t> png) {
    if (layer::Window* main = app.window("main"))
      (void)plugins::window_icon::set_png(main->gtk_window(), png);
  };
}

std::string app_icon() {
  return std::string(name_of(CURRENT.load()));
}

result<> set_app_icon(std::string_view name, const WindowIcon& window_icon) {
  auto number = number_of(name);
  if (!number)
    return fail(fill("Pellmora has no app icon called {}.", name));
  // Without a configuration folder the choice still shows, but isn't kept for the next start.
  if (auto path = saved_at()) {
    std::error_code ignored;
    fs::create_directories(path->parent_path(), ignored);
    // A choice that can't be kept isn't shown either.
    if (auto saved = plugins::files::write_whole(*path, name); !saved)
      return fail(fill("Couldn't save your app icon: {}", saved.error()));
  }
  show(*number, window_icon);
  return {};
}

void show(std::uint8_t number, const WindowIcon& window_icon) {
  // Stored before the refresh, so whatever reads CURRENT from there on gets the new number.
  CURRENT.store(number);
  // Calling an empty std::function would throw.
  if (window_icon)
    window_icon(picture(number));
  tray::refresh();
}

void restore(const WindowIcon& window_icon) {
  auto path = saved_at();
  if (!path)
    return;
  auto text = plugins::files::read_text(*path);
  if (!text)
    return;
  // number_of() matches exactly, so white space around the saved name has to go first.
  auto number = number_of(plugins::files::trim(*text));
  // "signal" is already showing; anything unknown leaves the default too.
  if (number && *number != 0)
    show(*number, window_icon);
}

} // namespace pellmora::app_icon
