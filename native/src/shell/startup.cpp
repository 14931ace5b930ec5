/*
 * Fills the application builder before the event loop runs and does the exit work once it ends.
 * configure registers the hooks, plugins and managed records, and makes one Env that the setup
 * hook and the command handler share. The library later calls setup, which fills that Env, builds
 * the main window and then starts the background parts, while on_window_event turns closing into
 * hiding where the tray needs it. on_run_event undoes the signal hook, runs the exit steps and
 * disconnects the event sink, in that order.
 */
#include "shell/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "core/rendering.hpp"
#include "desktop/app_icon.hpp"
#include "desktop/login_item.hpp"
#include "desktop/updates.hpp"
#include "gateway/gateway_status.hpp"
#include "gateway/service_owner.hpp"
#include "keep_awake/keep_awake.hpp"
#include "layer/plugins/autostart.hpp"
#include "layer/plugins/clipboard.hpp"
#include "layer/plugins/dialog.hpp"
#include "layer/plugins/home.hpp"
#include "layer/plugins/notifications.hpp"
#include "layer/plugins/opener.hpp"
#include "layer/plugins/updater.hpp"
#include "layer/plugins/window_badge.hpp"
#include "shell/commands.hpp"
#include "shell/events.hpp"
#include "shell/huddle_window.hpp"
#include "shell/paths.hpp"
#include "shell/quit_on_signal.hpp"
#include "tray/tray.hpp"
#include "tray/tray_panel.hpp"
#include "tray/tray_state.hpp"
#include "wsl/wsl_computer.hpp"

namespace pellmora::startup {
namespace {

// A variable that is set but empty comes back as an empty string, not as nullopt, so callers can
// tell it from an unset one.
std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The sink keeps a reference to app, so it has to be dropped before app goes away; on_run_event
// does that as its last act.
void connect_events(layer::App& app) {
  events::set_sink(
      [&app](const std::string& label, const std::string& event, const nlohmann::json& payload) {
        // An empty label means a broadcast; otherwise the event goes to the window with that
        // label.
        if (label.empty()) {
          app.emit(event, payload);
        } else {
          app.emit_to(label, event, payload);
        }
      });
}

// Env and the event sink are filled in before the main window is built, because its page may call
// commands as soon as it loads.
result<void> setup(layer::App& app, commands::Env& env) {
  env.app = &app;
  env.store = &app.store();
  connect_events(app);

  if (auto main = huddle_window::build_main(app); !main)
    return fail(main.error());

  // Decided before the refresh thread starts, so that thread can't run ahead of the decision.
  set_manages_service(decide_manages_service(env_value("PELLMORA_SERVICE_OWNER"),
                                             paths::executable(), app.context().config.identifier));
  // Worked out here and captured by value, since the detached thread may outlive this call.
  const bool after_update = updates::opened_after_update(app.context().package.version);
  // Nothing waits for the refresh; it reports its own failures. A thread that can't be
  // started throws, which ends start-up.
  std::thread([after_update] { gateway::refresh_gateway_service(after_update); }).detach();

  app_icon::restore(app_icon::main_window(app));
  // Unlike a missing main window, a missing tray is reported and start-up goes on.
  if (auto tray = tray::install(app); !tray) {
    std::fprintf(stderr, "Pellmora: no menu bar or tray icon: %s\n", tray.error().c_str());
  }
  keep_awake::start(app.state<keep_awake::KeepAwake>());
  quit_on_signal::install(app);
  login_item::hide_if_opened_at_login(app, app.state<tray::TrayState>().close_to_tray.load());
  return {};
}

void on_window_event(layer::Window& window, layer::WindowEvent& event) {
  // The huddle code sees events of every window first; the label checks below then handle the tray
  // panel and the main window.
  huddle_window::on_window_event(window, event);
  layer::App& app = window.app();
  const std::string& label = window.label();
  if (label == "tray") {
    if (event.kind == layer::WindowEventKind::CloseRequested) {
      // The panel is only ever hidden, so it is there for the next opening.
      event.prevent_close();
      tray::hide_panel(app);
    } else if (event.kind == layer::WindowEventKind::Focused && !event.focused) {
      tray::hide_panel(app);
    }
  } else if (label == "main" && event.kind == layer::WindowEventKind::CloseRequested) {
    // Read at each close, so a changed setting counts at once. When it is off, the event is left
    // alone and the close goes ahead.
    if (app.state<tray::TrayState>().close_to_tray.load()) {
      event.prevent_close();
      window.hide();
    }
  }
}

} // namespace

layer::PermissionAnswer permission(const layer::PermissionRequest& request, bool own_page) {
  // Only the program's own pages may use the microphone, camera or screen.
  if (own_page && request.kind == layer::PermissionKind::Media) {
    return layer::PermissionAnswer::Allow;
  }
  return layer::PermissionAnswer::Unanswered;
}

void configure(layer::Builder& builder) {
  const rendering::Choice drawing = rendering::choose(rendering::observe());
  if (drawing.warning)
    std::fprintf(stderr, "Pellmora: %s\n", drawing.warning->c_str());
  // Needs exactly "1"; an unset, empty or "true" value prints nothing. The warning above doesn't
  // depend on it.
  if (env_value(rendering::kReport) == "1")
    std::fprintf(stderr, "Pellmora: %s\n", rendering::describe(drawing).c_str());
  builder.acceleration(drawing.acceleration);

  builder.on_permission([](layer::Window& window, const layer::PermissionRequest& request) {
    return permission(request, window.shows_own_page());
  });

  builder.plugin(std::make_unique<plugins::opener::OpenerPlugin>())
      .plugin(std::make_unique<plugins::notifications::NotificationPlugin>())
      .plugin(std::make_unique<plugins::clipboard::ClipboardPlugin>())
      .plugin(std::make_unique<plugins::dialog::DialogPlugin>())
      .plugin(std::make_unique<plugins::autostart::AutostartPlugin>(
          plugins::autostart::for_this_program({login_item::kAtLogin})))
      .plugin(std::make_unique<plugins::updater::UpdaterPlugin>())
      .plugin(std::make_unique<plugins::home::PathPlugin>())
      .plugin(std::make_unique<plugins::window_badge::WindowPlugin>());

  // setup, the window hook and the exit steps fetch TrayState, KeepAwake and Holds by type through
  // app.state, so a record used there has to be registered here.
  builder.manage<tray::TrayState>()
      .manage<updates::Pending>()
      .manage<keep_awake::KeepAwake>()
      .manage<wsl_computer::Holds>();

  // The commands reach the application once the setup hook has filled this in; pages can
  // only call after that, since the setup hook opens the first window.
  auto env = std::make_shared<commands::Env>();
  // Both this hook and the command handler hold the shared pointer, so Env outlives configure and
  // the handler sees the pointers that setup stores in it.
  builder.setup([env](layer::App& app) { return setup(app, *env); });
  builder.on_window_event(on_window_event);
  builder.invoke_handler(commands::handler(env));
}

void run_each(const std::vector<Step>& steps) {
  for (const auto& step : steps) {
    try {
      step.run();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Pellmora: %s failed on exit: %s\n", step.name, e.what());
    } catch (...) {
      std::fprintf(stderr, "Pellmora: %s failed on exit\n", step.name);
    }
  }
}

void on_run_event(layer::App& app, layer::RunEvent event) {
  if (event != layer::RunEvent::Exit)
    return;
  // A signal now ends the process at once: it is already on its way out.
  quit_on_signal::uninstall();
  // The steps run while the event sink is still connected, so an event sent by one of them still
  // has somewhere to go.
  run_each({
      {"saving the huddle window's place", [] { huddle_window::remember(); }},
      {"releasing keep-awake", [&app] { keep_awake::release(app.state<keep_awake::KeepAwake>()); }},
      {"stopping the WSL keep-alive processes",
       [&app] { wsl_computer::release_all(app.state<wsl_computer::Holds>()); }},
  });
  // Nothing reaches pages after the loop has ended.
  events::set_sink({});
}

} // namespace pellmora::startup
