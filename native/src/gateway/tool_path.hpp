#pragma once
// The search path handed to the gateway program and to ffmpeg: the inherited PATH, then the
// folders where people's usual tools live (user installs, node version managers), then the
// system folders.

#include <optional>
#include <string>
#include <string_view>

namespace pellmora {

struct ToolPathEnv {
  std::optional<std::string> path;        // PATH
  std::optional<std::string> home;        // HOME
  std::optional<std::string> userprofile; // USERPROFILE, used when HOME is not set
};

// From this process's environment.
std::string tool_path();
// From the given variables; folders are tested on the real file system.
std::string tool_path_for(const ToolPathEnv& env);

// Whether two paths name the same place component by component: a trailing "/" or a doubled
// separator makes no difference, no link is resolved, letter case counts.
bool same_path(std::string_view a, std::string_view b);

} // namespace pellmora
