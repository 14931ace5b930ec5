#pragma once
// The tray menu as plain data: every entry with its id, text and enabled flag, built from
// the summary, the gateway flags and keep-awake's state. The GTK menu is made from this
// description and nothing else, so the rules live here where tests reach them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keep_awake/keep_awake_settings.hpp"
#include "tray/tray_summary.hpp"

namespace pellmora::keep_awake {
class KeepAwake;
}

namespace pellmora::tray {

struct MenuEntry {
  enum class Kind { Item, Separator, Submenu };
  Kind kind = Kind::Item;
  std::string id;   // items only: what a choice reports
  std::string text; // items and the submenu
  bool enabled = true;
  std::vector<MenuEntry> children; // submenu only

  bool operator==(const MenuEntry&) const = default;
};
using Menu = std::vector<MenuEntry>;

// What the "Keep awake" submenu shows at one moment.
struct KeepAwakeView {
  std::string status;  // keep_awake::menu_status
  std::string morning; // "Until 08:00" or "Until tomorrow 08:00"
  bool once_on = false;

  bool operator==(const KeepAwakeView&) const = default;
};

// "Until tomorrow 08:00" when the next 08:00 falls on a later local date than now, else
// "Until 08:00" (also when there is no next 08:00).
std::string morning_label(std::optional<int64_t> next_morning, int64_t now_ms);

// The keep-awake record's clock (its test clock, else the system's), in ms since the epoch.
int64_t clock_now(const keep_awake::KeepAwake& keep);

// The submenu's view from the keep-awake record at this moment, by the record's clock.
KeepAwakeView keep_awake_view(keep_awake::KeepAwake& keep);

Menu keep_awake_menu(const KeepAwakeView& view);
// The whole menu, top to bottom.
Menu build_menu(const Summary& summary, const GatewayFlags& flags, const KeepAwakeView& awake);

// Whether the pause or the resume entry is shown (at most one of them).
bool offers_pause(const GatewayFlags& flags);
bool offers_resume(const GatewayFlags& flags);

// The one-off keep-awake request that an "awake-" entry stands for: a request (with or
// without an end) for the four timed entries, none for "awake-off"; nothing for any other
// id. now_ms is the moment of the choice, next_morning keep-awake's next 08:00.
std::optional<std::optional<keep_awake::Once>> awake_request(std::string_view id, int64_t now_ms,
                                                             std::optional<int64_t> next_morning);

} // namespace pellmora::tray
