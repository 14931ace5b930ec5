/*
 * Answers commands and the tray's installation with fixed errors, while the other two functions
 * act on what exists: they hide the window labelled "tray" if there is one, and empty the WSL
 * record under its lock.
 */
#include "src/shell_placeholders.hpp"

#include "core/text.hpp"
#include "layer/app.hpp"

namespace pellmora::shell_placeholders {

result<nlohmann::ordered_json> not_ready(std::string_view command) {
  return fail(fill("This build of Pellmora can't answer {} yet.", command));
}

result<void> install_tray(layer::App&) {
  return fail("this build of Pellmora has no tray yet");
}

void hide_tray_panel(layer::App& app) {
  if (layer::Window* panel = app.window("tray"))
    panel->hide();
}

void release_wsl_holds(layer::App& app) {
  auto& holds = app.state<Holds>();
  std::lock_guard lock(holds.lock);
  holds.by_distro.clear();
}

} // namespace pellmora::shell_placeholders
