#pragma once
// What start-up puts into the application: how pages are drawn, the permission hook, the
// plugins, the managed records, the setup hook (which also has the quitting signals quit),
// the window-event hook and the command handler, in that order; and the exit steps run when
// the event loop ends.

#include <functional>
#include <string>
#include <vector>

#include "layer/app.hpp"

namespace pellmora::startup {

// Fills the builder in start-up order. Call it once per builder.
void configure(layer::Builder& builder);

// The run-event callback: on exit, writes the huddle window's place, releases the
// keep-awake hold and stops the WSL keep-alive processes, each whatever the others did.
void on_run_event(layer::App& app, layer::RunEvent event);

// Media (microphone, camera, both, screen) is allowed for the program's own pages; every
// other request, and any request from another page, is left to the web engine.
layer::PermissionAnswer permission(const layer::PermissionRequest& request, bool own_page);

// One exit step. A step that throws is reported and the next one still runs.
struct Step {
  const char* name;
  std::function<void()> run;
};
void run_each(const std::vector<Step>& steps);

} // namespace pellmora::startup
