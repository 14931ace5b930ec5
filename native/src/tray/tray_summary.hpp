#pragma once
// What the tray shows, read from the web client's snapshot and the local gateway status:
// the one-line status summary, the gateway flags that pick the pause or resume entry, and
// the count of agents working on this computer. Pure: no GTK, no locks.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pellmora::tray {

// The status line and what it means for the icon.
struct Summary {
  std::string text;     // first menu entry, and the tooltip's variable part
  uint64_t waiting = 0; // items waiting for the user's OK; non-zero only with kind 1
  uint8_t kind = 0;     // 0 fine, 1 needs you, 2 problem

  bool operator==(const Summary&) const = default;
};

inline constexpr uint8_t kFine = 0;
inline constexpr uint8_t kNeedsYou = 1;
inline constexpr uint8_t kProblem = 2;

// What the local gateway status says about the background service.
struct GatewayFlags {
  bool has_connections = false; // status.connections is a non-empty array
  bool running = false;         // status.running is true
  bool installed = false;       // service.installed is true
  bool not_managed = false;     // managesService is the boolean false

  bool operator==(const GatewayFlags&) const = default;
};

// A count in the snapshot: only a non-negative JSON integer counts, anything else is 0.
uint64_t count_at(const nlohmann::json& object, std::string_view key);

// The status line for a snapshot of any shape.
Summary summarize(const nlohmann::json& snapshot);

// "Pellmora · {}" with the summary text.
std::string tooltip(const Summary& summary);

// The flags from a gateway status record (null and {"available": false} give all false).
GatewayFlags gateway_flags(const nlohmann::json& local);

// The snapshot's "workingHere": the agents working on this computer.
inline uint64_t working_here(const nlohmann::json& snapshot) {
  return count_at(snapshot, "workingHere");
}

} // namespace pellmora::tray
