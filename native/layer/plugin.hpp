#pragma once
// A plugin of the window layer: a named set of page commands, called as
// "plugin:<name>|<command>" (the page side's plugin wrappers do this), plus hooks into
// the application's life.

#include <string>

#include "bridge.hpp"
#include "core/result.hpp"

namespace pellmora::layer {

class App;

class Plugin {
public:
  virtual ~Plugin() = default;

  // The name pages use in "plugin:<name>|<command>", e.g. "opener".
  virtual std::string name() const = 0;

  // Runs once on the main thread when the application is built, in the order plugins
  // were added, before the setup hook. An error stops the build.
  virtual result<void> initialize(App&) { return {}; }

  // A page's "plugin:<name>|<command>" call; `call.command` holds the part after "|".
  // Runs on the main thread. Return false for a command the plugin does not know: the
  // bridge then rejects it as not found.
  virtual bool handle(App&, Invocation&&) { return false; }

  // Runs on the exit event, after the program's run-event callback.
  virtual void on_exit(App&) {}
};

} // namespace pellmora::layer
