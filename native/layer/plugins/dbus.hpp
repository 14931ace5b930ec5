#pragma once
// Connecting to the session bus, or to a given bus address (tests run a private bus).

#include <gio/gio.h>

#include <string>

#include "core/result.hpp"
#include "layer/gobject.hpp"

namespace pellmora::plugins::dbus {

result<layer::GObjectPtr<GDBusConnection>> connect(const std::string& address);

} // namespace pellmora::plugins::dbus
