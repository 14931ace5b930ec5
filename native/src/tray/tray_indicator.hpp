#pragma once
// The tray icon as the desktop shows it: a thin backend over the Ayatana app-indicator
// library (StatusNotifierItem), loaded at run time. Tests put a fake in its place through
// IndicatorFactory. Every call runs on the main thread.

#include <functional>
#include <memory>
#include <string>

#include "core/result.hpp"
#include "tray/tray_icons.hpp"
#include "tray/tray_menu.hpp"

namespace pellmora::tray {

inline constexpr const char* kTrayId = "pellmora";

class Indicator {
public:
  virtual ~Indicator() = default;
  virtual result<void> set_picture(const Picture& picture) = 0;
  virtual result<void> set_tooltip(const std::string& text) = 0;
  // Replaces the whole menu; on failure the previous menu stays.
  virtual result<void> set_menu(const Menu& menu) = 0;
};

// Called with the id of the chosen entry, on the main thread.
using MenuHandler = std::function<void(const std::string& id)>;

struct IndicatorSpec {
  std::string id;
  Picture picture;
  std::string tooltip;
  Menu menu;
  MenuHandler on_menu;
};

using IndicatorFactory = std::function<result<std::unique_ptr<Indicator>>(IndicatorSpec)>;

// The tray icon through libayatana-appindicator3 (or libappindicator3). Fails when neither
// library can be loaded, when there is no session bus, or when no status area (a
// StatusNotifierItem host) is running, since the icon would then show nowhere.
result<std::unique_ptr<Indicator>> app_indicator(IndicatorSpec spec);

} // namespace pellmora::tray
