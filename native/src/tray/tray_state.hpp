#pragma once
// TrayState: the tray's managed record. Nothing of it is stored on disk; every start begins
// from the values below (the tray's default). Each locked field has its own lock, held only
// to copy or swap the value.

#include <atomic>
#include <mutex>

#include <nlohmann/json.hpp>

namespace pellmora::tray {

struct PanelAnchor {
  double x = 0, y = 0;
};

struct TrayState {
  std::mutex panel_height_lock;
  double panel_height = 560.0; // logical pixels

  std::mutex snapshot_lock;
  // The web client's last tray snapshot as it was sent.
  nlohmann::json snapshot = {{"connection", "connecting"}, {"signedIn", false}};

  std::mutex local_lock;
  nlohmann::json local; // the last local gateway status, null before the first read

  std::mutex panel_anchor_lock;
  PanelAnchor panel_anchor; // the panel's top-left corner where it was last opened

  std::atomic<bool> hiding{false};
  // Off in every run until the web client sends its preference.
  std::atomic<bool> close_to_tray{false};
};

} // namespace pellmora::tray
