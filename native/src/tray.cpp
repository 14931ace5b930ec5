#include "tray.hpp"

namespace pellmora::tray {

// Placeholders until the tray is installed by its own module.
void note_local(const nlohmann::json&) {}
void refresh() {}

}  // namespace pellmora::tray
