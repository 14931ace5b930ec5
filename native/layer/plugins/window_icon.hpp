#pragma once
// Giving a window a PNG picture as its icon. Main thread only.

#include <cstdint>
#include <span>

#include "core/result.hpp"

typedef struct _GtkWindow GtkWindow;

namespace pellmora::plugins::window_icon {

result<> set_png(GtkWindow* window, std::span<const std::uint8_t> png);

} // namespace pellmora::plugins::window_icon
