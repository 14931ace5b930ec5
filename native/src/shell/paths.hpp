#pragma once
// The user's folders and the program's own, following the XDG variables so tests can
// point them at temporary directories.

#include <filesystem>
#include <optional>

namespace pellmora::paths {

inline constexpr const char* kIdentifier = "app.pellmora.desktop";

// The running executable, or nothing when it cannot be determined.
std::optional<std::filesystem::path> executable();
// Folder of the executable (where the gateway program and whisper-cli ship).
std::optional<std::filesystem::path> executable_dir();
// Tests put fakes in a folder of their own and point this at it; empty path clears.
void override_executable_dir(const std::filesystem::path& dir);

std::optional<std::filesystem::path> home();
std::optional<std::filesystem::path> config_dir(); // $XDG_CONFIG_HOME/app.pellmora.desktop
std::optional<std::filesystem::path> data_dir();   // $XDG_DATA_HOME/app.pellmora.desktop
std::optional<std::filesystem::path> cache_dir();  // $XDG_CACHE_HOME/app.pellmora.desktop
std::optional<std::filesystem::path> downloads_dir();

} // namespace pellmora::paths
