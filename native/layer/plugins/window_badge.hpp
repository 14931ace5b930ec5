#pragma once
// The window's badge. On Linux desktops a badge is the count on the program's launcher
// icon, set through the Unity launcher-entry signal that docks and panels listen for
// (GNOME's Dash to Dock, KDE's task manager, Plank). Main thread only.
//
// Page command ("plugin:window|<command>"):
//   set_badge_count {count: whole number or null}  -> null; 0, less or null clears it

#include <cstdint>
#include <optional>
#include <string>

#include <gio/gio.h>

#include "core/result.hpp"
#include "layer/gobject.hpp"
#include "layer/plugin.hpp"

namespace pellmora::plugins::window_badge {

// Docks match the signal to a launcher by desktop-file id: the same file name as the
// program's login entry.
inline constexpr const char* kDesktopFile = "pellmora.desktop";
inline constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
inline constexpr const char* kObjectPath = "/app/pellmora/desktop/LauncherEntry";

struct Badge {
  std::int64_t count = 0;
  bool visible = false;
};

// A count above zero shows; none, zero or less clears the badge.
Badge from_count(std::optional<std::int64_t> count);

// "application://pellmora.desktop"
std::string application_uri(const std::string& desktop_file);

// The "Update" signal's parameters: (application URI, {"count": x, "count-visible": b}).
// A floating reference.
GVariant* update_parameters(const std::string& desktop_file, const Badge& badge);

class WindowPlugin : public layer::Plugin {
public:
  // `bus_address` empty: the session bus. Connects on first use.
  explicit WindowPlugin(std::string bus_address = {}, std::string desktop_file = kDesktopFile)
      : m_bus_address(std::move(bus_address)), m_desktop_file(std::move(desktop_file)) {}
  std::string name() const override { return "window"; }
  bool handle(layer::App& app, layer::Invocation&& call) override;

  result<> set_badge(const Badge& badge);

private:
  std::string m_bus_address;
  std::string m_desktop_file;
  layer::GObjectPtr<GDBusConnection> m_bus;
};

} // namespace pellmora::plugins::window_badge
