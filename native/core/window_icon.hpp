#pragma once
// The default window icon, drawn in code so no picture file has to ship with the core.

#include "core/context.hpp"

namespace pellmora {

// A 32 x 32 RGBA mark: a rounded violet square holding a white speech ring.
Icon draw_window_icon();

} // namespace pellmora
