/*
 * Turns the status summary, the gateway flags and keep-awake's state into a list of menu entries,
 * and turns a chosen "awake-" id back into a one-off request. keep_awake_view reads the keep-awake
 * record once, and build_menu then works from plain values alone, so equal inputs give equal
 * menus. The ids written in keep_awake_menu are the strings that awake_request matches, so the two
 * must change together.
 */
#include "tray/tray_menu.hpp"

#include <time.h>

#include <chrono>
#include <tuple>

#include "core/text.hpp"
#include "keep_awake/keep_awake.hpp"

namespace pellmora::tray {
namespace {

MenuEntry item(std::string id, std::string text, bool enabled = true) {
  return {MenuEntry::Kind::Item, std::move(id), std::move(text), enabled, {}};
}

MenuEntry separator() {
  return {MenuEntry::Kind::Separator, {}, {}, true, {}};
}

// The local calendar date of an instant, or nothing when it cannot be represented.
std::optional<std::tuple<int, int, int>> local_date(int64_t ms) {
  // Integer division rounds towards zero, so an instant before 1970 with a part second needs one
  // second less: -1500 ms gives -1 - 1 = -2 s.
  const time_t seconds = static_cast<time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  struct tm parts {};
  if (!localtime_r(&seconds, &parts))
    return std::nullopt;
  return std::tuple{parts.tm_year, parts.tm_mon, parts.tm_mday};
}

} // namespace

int64_t clock_now(const keep_awake::KeepAwake& keep) {
  if (keep.options.now)
    return keep.options.now();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string morning_label(std::optional<int64_t> next_morning, int64_t now_ms) {
  if (next_morning) {
    auto then = local_date(*next_morning);
    auto now = local_date(now_ms);
    // At 07:00 the next 08:00 is today's, giving "Until 08:00"; at 09:00 it is tomorrow's. A date
    // that can't be worked out also ends in the short label.
    if (then && now && *then != *now)
      return "Until tomorrow 08:00";
  }
  return "Until 08:00";
}

KeepAwakeView keep_awake_view(keep_awake::KeepAwake& keep) {
  // One clock reading serves both next_at and morning_label, so the two can't land on different
  // sides of midnight.
  const int64_t now = clock_now(keep);
  return {keep_awake::menu_status(keep), morning_label(keep_awake::next_at("08:00", now), now),
          keep_awake::once_on(keep)};
}

Menu keep_awake_menu(const KeepAwakeView& view) {
  return {
      item("awake-status", view.status, false),
      separator(),
      item("awake-60", "For 1 hour"),
      item("awake-240", "For 4 hours"),
      item("awake-morning", view.morning),
      item("awake-on", "Until I turn it off"),
      separator(),
      item("awake-off", "Turn off", view.once_on),
      item("awake-settings", "Keep-awake settings\u2026"),
  };
}

bool offers_pause(const GatewayFlags& f) {
  return f.has_connections && f.installed && !f.not_managed;
}

bool offers_resume(const GatewayFlags& f) {
  // A gateway that runs without an installed service gets neither entry: pause needs it installed,
  // resume needs it stopped.
  return !offers_pause(f) && f.has_connections && !f.running && !f.installed && !f.not_managed;
}

Menu build_menu(const Summary& summary, const GatewayFlags& flags, const KeepAwakeView& awake) {
  Menu menu;
  menu.push_back(item("status", summary.text, false));
  if (summary.waiting > 0)
    menu.push_back(item("waiting", fill("Review {} waiting for your OK\u2026", summary.waiting)));
  menu.push_back(separator());
  menu.push_back(item("panel", "Open panel"));
  menu.push_back(item("open", "Open Pellmora"));
  if (offers_pause(flags))
    menu.push_back(item("pause", fill("Pause agents on this {}", "computer")));
  else if (offers_resume(flags))
    menu.push_back(item("resume", fill("Resume agents on this {}", "computer")));
  menu.push_back({MenuEntry::Kind::Submenu, {}, "Keep awake", true, keep_awake_menu(awake)});
  menu.push_back(separator());
  menu.push_back(item("quit", "Quit Pellmora"));
  return menu;
}

std::optional<std::optional<keep_awake::Once>> awake_request(std::string_view id, int64_t now_ms,
                                                             std::optional<int64_t> next_morning) {
  using keep_awake::Once;
  if (id == "awake-60")
    return Once{now_ms + 3'600'000};
  if (id == "awake-240")
    return Once{now_ms + 14'400'000};
  // Without a next 08:00 this equals the "awake-on" request, one with no end.
  if (id == "awake-morning")
    return Once{next_morning};
  if (id == "awake-on")
    return Once{std::nullopt};
  // The outer optional says the id is known, the empty inner one that the request is to be
  // cleared. A plain std::nullopt would read as an unknown id.
  if (id == "awake-off")
    return std::make_optional(std::optional<Once>());
  return std::nullopt;
}

} // namespace pellmora::tray
