#pragma once
// Stand-ins that start-up and the command registry use until the modules that own them are
// part of the build: the WSL keep-alive record, the tray's installation and panel hiding,
// and an answer for commands whose module is missing. Each goes when its module lands.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace pellmora::layer {
class App;
class Window;
} // namespace pellmora::layer

namespace pellmora::shell_placeholders {

// The WSL keep-alive processes by distribution name (none can exist on this platform).
struct Holds {
  std::mutex lock;
  std::map<std::string, int> by_distro;
};

// The rejection of a command whose module isn't in this build.
result<nlohmann::ordered_json> not_ready(std::string_view command);

// Installing the tray icon; fails while there is no tray module.
result<void> install_tray(layer::App& app);
// Hides the tray panel window at once.
void hide_tray_panel(layer::App& app);
// Stops every WSL keep-alive process; there are none yet.
void release_wsl_holds(layer::App& app);

} // namespace pellmora::shell_placeholders
