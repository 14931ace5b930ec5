#pragma once
// The tray: its icon with status line, tooltip and menu, the tray panel state, the tray
// commands, and pausing or resuming agents on this computer. The panel window itself is in
// tray_panel.hpp, the pure rules in tray_summary.hpp and tray_menu.hpp.
//
// Other modules reach the tray through note_local() and refresh(), which work on the
// records of the application that install() attached; before that they do nothing (there
// is then no icon and no panel to tell).

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "tray/tray_indicator.hpp"

namespace pellmora::layer {
class App;
class ManagedStore;
} // namespace pellmora::layer

namespace pellmora::tray {

// Stores a new local gateway status and refreshes the tray icon, menu and panel. Any thread.
void note_local(const nlohmann::json& status);
void note_local(layer::ManagedStore& store, const nlohmann::json& status);

// Rebuilds the tray icon's picture, tooltip and menu from the stored snapshot and status
// (when there is an icon), then sends "tray:state" to the panel. Any thread; the icon is
// changed on the main thread.
void refresh();
void refresh(layer::ManagedStore& store);

// Start-up, once, on the main thread, after the app icon is restored: attaches the
// application, creates the tray icon "pellmora" and starts the two gateway status reads
// (one now, then one every 120 s while the gateway program is present). Fails with the
// reason when no tray icon can be shown; the caller reports it and goes on.
result<void> install(layer::App& app);

// The tray panel state {keepAwake, local, snapshot}: command "tray_state".
nlohmann::json merged(layer::ManagedStore& store);
// Command "tray_set_state" {snapshot}: stores the snapshot, refreshes, and takes its
// "workingHere" as the number of agents working here (keep-awake re-evaluates when it
// changed). Main thread.
void tray_set_state(layer::ManagedStore& store, const nlohmann::json& snapshot);
// Command "tray_set_close_to_tray" {on}: sets the flag that the window-event hook reads,
// and keeps the choice for the start-at-login check.
void tray_set_close_to_tray(layer::ManagedStore& store, bool on);

// What a tray menu entry does. Main thread.
void handle_menu(layer::App& app, const std::string& id);

// Pauses (true) or resumes (false) agents on this computer: removes or installs the
// gateway's background service, reads the new status, stores it in the tray and sends it to
// every window as "tray:gateway". Blocks for up to three gateway runs: never call it on the
// main thread. Commands "gateway_pause" and "gateway_resume" run it on the blocking pool.
result<nlohmann::json> set_paused(layer::ManagedStore& store, bool paused);

// For tests.
namespace testing {
// Attaches a record store without installing an icon (nullptr detaches).
void attach(layer::ManagedStore* store);
// install() with another icon backend and a shorter status poll.
result<void> install_with(layer::App& app, const IndicatorFactory& factory,
                          std::chrono::milliseconds poll_period);
// Stops the status reads, drops the icon and detaches. Main thread.
void uninstall();
} // namespace testing

} // namespace pellmora::tray
