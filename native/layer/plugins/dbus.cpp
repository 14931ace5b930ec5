/*
 * Opens a blocking D-Bus connection, to the shared session bus for an empty address and otherwise
 * a new one to the given address, and returns it owned or fails with GLib's message.
 */
#include "layer/plugins/dbus.hpp"

namespace pellmora::plugins::dbus {

result<layer::GObjectPtr<GDBusConnection>> connect(const std::string& address) {
  GError* raw = nullptr;
  GDBusConnection* bus =
      address.empty()
          ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw)
          : g_dbus_connection_new_for_address_sync(
                address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &raw);
  layer::Error error(raw);
  if (!bus)
    return fail(error ? error->message : "no session bus");
  // Both calls return a reference the caller must release, so it is adopted without adding
  // another.
  return layer::adopt(bus);
}

} // namespace pellmora::plugins::dbus
