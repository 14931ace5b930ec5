#pragma once
// Start-up: builds the application with its context, hooks and command handler, opens
// the main window and runs the event loop until the program ends.

namespace pellmora {

// Never returns: the process ends when the event loop does.
[[noreturn]] void run();

} // namespace pellmora
