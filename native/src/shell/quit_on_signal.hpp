#pragma once
// Ending the program by a signal (a session ending, a shutdown, `kill`, Ctrl+C in a terminal)
// goes the way of Quit, so the pages save what they hold and the exit steps stop the children.

#include "layer/app.hpp"

namespace pellmora::quit_on_signal {

// The signals that quit: SIGTERM, SIGINT and SIGHUP.
extern const int kSignals[3];

// Main thread, once the loop is about to run. The first of the signals quits as the tray's
// Quit does; any of them after that ends the process at once, as it would have by default.
// A signal the program was started ignoring (nohup, a background job) stays ignored.
void install(layer::App& app);

// Gives the signals taken over their default effect back and forgets the application.
void uninstall();

} // namespace pellmora::quit_on_signal
