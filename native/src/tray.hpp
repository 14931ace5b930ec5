#pragma once
// The tray's entry points that other modules call. The tray module fills them in.

#include <nlohmann/json.hpp>

namespace pellmora::tray {

// Stores a new local gateway status and refreshes the tray icon, menu and panel.
void note_local(const nlohmann::json& status);
// Rebuilds the tray icon, tooltip and menu, then sends "tray:state" to the panel.
void refresh();

}  // namespace pellmora::tray
