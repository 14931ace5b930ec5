/*
 * Shows a number on the program's launcher icon by broadcasting a D-Bus signal. A page's count
 * passes through from_count() into a Badge, which update_parameters() packs for set_badge() to
 * send. The bus connection is opened on first use, kept for later calls and dropped when sending
 * fails.
 */
#include "layer/plugins/window_badge.hpp"

#include "core/text.hpp"
#include "layer/plugins/dbus.hpp"

namespace pellmora::plugins::window_badge {

Badge from_count(std::optional<std::int64_t> count) {
  // The default Badge still gets sent; its false `visible` is what makes docks hide an earlier
  // count.
  if (!count || *count <= 0)
    return {};
  return {*count, true};
}

std::string application_uri(const std::string& desktop_file) {
  return "application://" + desktop_file;
}

GVariant* update_parameters(const std::string& desktop_file, const Badge& badge) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(badge.count));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(badge.visible));
  // g_variant_new() consumes the builder, so it needs no clearing.
  return g_variant_new("(sa{sv})", application_uri(desktop_file).c_str(), &properties);
}

result<> WindowPlugin::set_badge(const Badge& badge) {
  if (!m_bus) {
    auto connected = dbus::connect(m_bus_address);
    if (!connected)
      return fail(fill("Couldn't reach the desktop to show the badge: {}", connected.error()));
    m_bus = std::move(*connected);
  }
  GError* raw = nullptr;
  // The null destination makes this a broadcast. Success means the signal was queued, not that a
  // dock received it.
  const bool sent =
      g_dbus_connection_emit_signal(m_bus.get(), nullptr, kObjectPath, kInterface, "Update",
                                    update_parameters(m_desktop_file, badge), &raw);
  layer::Error error(raw);
  if (!sent) {
    // A closed connection stays closed; the next call connects again.
    m_bus = {};
    return fail(fill("Couldn't reach the desktop to show the badge: {}",
                     error ? error->message : "the bus refused the signal"));
  }
  return {};
}

bool WindowPlugin::handle(layer::App&, layer::Invocation&& call) {
  if (call.command != "set_badge_count")
    return false;
  // Two layers: a failed result is a bad argument, an empty optional inside a good one clears the
  // badge.
  auto count = call.args.optional_i64("count");
  if (!count) {
    call.reject(count.error());
    return true;
  }
  auto set = set_badge(from_count(*count));
  if (set)
    call.resolve(nullptr);
  else
    call.reject(set.error());
  // True means the command was ours, even when it was rejected.
  return true;
}

} // namespace pellmora::plugins::window_badge
