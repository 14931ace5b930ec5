/*
 * Shows notifications through the desktop's D-Bus service and reports clicks on them. A request
 * runs through a chain of asynchronous calls: notify connects if needed, send asks for the
 * service's capabilities, capabilities_cb calls send again to raise the notification, and
 * notify_reply_cb stores the id the service returned. The signal callbacks later look that id up
 * to find the window and data a click belongs to. The shared NotifierState is held weakly by
 * pending calls and subscriptions, so they don't keep it alive once the Notifier is gone.
 */
#include "layer/plugins/notifications.hpp"

#include <gio/gio.h>

#include <deque>
#include <map>

#include "core/text.hpp"
#include "layer/app.hpp"
#include "layer/gobject.hpp"
#include "layer/plugins/dbus.hpp"

namespace pellmora::plugins::notifications {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// Clicks are matched to recent notifications; older ones are forgotten.
constexpr std::size_t kRemembered = 200;

using Variant = layer::Unique<GVariant, g_variant_unref>;

} // namespace

// Only the title is required. A body or sound that isn't a string is ignored rather than refused,
// while `extra` may be any JSON value. The source comes from the caller, not from the page's
// arguments.
result<Notification> from_json(const nlohmann::json& args, std::string source) {
  if (!args.is_object() || !args.contains("title") || !args["title"].is_string())
    return fail("A notification needs a title.");
  Notification n;
  n.title = args["title"].get<std::string>();
  if (auto it = args.find("body"); it != args.end() && it->is_string())
    n.body = *it;
  if (auto it = args.find("sound"); it != args.end() && it->is_string())
    n.sound = *it;
  if (auto it = args.find("extra"); it != args.end())
    n.extra = *it;
  n.source = std::move(source);
  return n;
}

namespace detail {

struct NotifierState {
  ClickHandler on_click;
  std::string bus_address;
  layer::GObjectPtr<GDBusConnection> bus;
  guint action_signal = 0;
  guint closed_signal = 0;
  struct Shown {
    std::string source;
    nlohmann::json extra;
  };
  // The service's id leads to what a click needs. closed_cb removes entries here but leaves their
  // ids in `order`, so `order` may name ids that are no longer in this map.
  std::map<std::uint32_t, Shown> shown;
  std::deque<std::uint32_t> order;

  ~NotifierState() {
    // Unsubscribe first so no signal reaches a state that is going away.
    if (bus && action_signal)
      g_dbus_connection_signal_unsubscribe(bus.get(), action_signal);
    if (bus && closed_signal)
      g_dbus_connection_signal_unsubscribe(bus.get(), closed_signal);
  }

  void remember(std::uint32_t id, Shown entry) {
    // Only a new id joins the queue; an id already present gets the new entry but keeps its place
    // in line.
    if (shown.insert_or_assign(id, std::move(entry)).second)
      order.push_back(id);
    // The 201st id pushes out the oldest. Erasing an id that closed_cb has already removed does
    // nothing.
    while (order.size() > kRemembered) {
      shown.erase(order.front());
      order.pop_front();
    }
  }

  result<> connect(const std::shared_ptr<NotifierState>& self);
};

} // namespace detail

namespace {

using State = detail::NotifierState;
using Weak = std::weak_ptr<State>;

// GLib calls this when a subscription ends, which frees the weak pointer made for it in connect.
void free_weak_cb(gpointer data) {
  delete static_cast<Weak*>(data);
}

void action_cb(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, gpointer data) {
  // The lock also keeps the state alive until the callback returns, even if the click handler
  // destroys the Notifier.
  auto state = static_cast<Weak*>(data)->lock();
  // The type is tested before unpacking because g_variant_get requires a value that fits its
  // format string.
  if (!state || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
    return;
  guint32 id = 0;
  const gchar* action = nullptr;
  // "&s" borrows the text from `parameters`, so it must not be freed.
  g_variant_get(parameters, "(u&s)", &id, &action);
  // Ids that were forgotten or never raised here are ignored, as are actions other than the
  // "default" one that send declares.
  auto it = state->shown.find(id);
  if (it == state->shown.end() || g_strcmp0(action, "default") != 0)
    return;
  // A copy: the handler may raise another notification meanwhile.
  auto entry = it->second;
  // The caller is GLib's C code, which an exception must not unwind through.
  try {
    if (state->on_click)
      state->on_click(entry.source, entry.extra);
  } catch (const std::exception& e) {
    g_printerr("Pellmora: notification click failed: %s\n", e.what());
  }
}

void closed_cb(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, gpointer data) {
  auto state = static_cast<Weak*>(data)->lock();
  if (!state || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)")))
    return;
  guint32 id = 0, reason = 0;
  g_variant_get(parameters, "(uu)", &id, &reason);
  // Some services report the click after the "dismissed by the user" (2) close, so those
  // entries stay until they age out; every other close forgets the notification now.
  if (reason != 2)
    state->shown.erase(id);
}

// One notification on its way to the service. A unique_ptr owns it between calls; during a call it
// is released to GLib as user data, and the callback takes it back first thing. Each path ends by
// calling `done`.
struct Sending {
  Weak state;
  Notification notification;
  Done done;
  // Whether the service reads markup in bodies; asked before every notification because
  // another service may have taken the name since the last one.
  std::optional<bool> markup;
};

void send(std::unique_ptr<Sending> sending);

void notify_reply_cb(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Sending> sending(static_cast<Sending*>(data));
  GError* raw = nullptr;
  Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &raw));
  layer::Error error(raw);
  if (!reply) {
    sending->done(fail(fill("The desktop didn't show the notification: {}",
                            error ? error->message : "no answer")));
    return;
  }
  guint32 id = 0;
  g_variant_get(reply.get(), "(u)", &id);
  // If the Notifier went away meanwhile, there is nothing to remember the id in, but `done` still
  // gets it.
  if (auto state = sending->state.lock())
    state->remember(id, {sending->notification.source, sending->notification.extra});
  sending->done(id);
}

void capabilities_cb(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Sending> sending(static_cast<Sending*>(data));
  GError* raw = nullptr;
  Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &raw));
  layer::Error error(raw);
  bool markup = false;
  // A failed query doesn't stop the notification: the service is taken not to read markup and the
  // body goes out unescaped.
  if (reply) {
    GVariantIter* iter = nullptr;
    const gchar* capability = nullptr;
    g_variant_get(reply.get(), "(as)", &iter);
    while (g_variant_iter_next(iter, "&s", &capability))
      markup = markup || g_strcmp0(capability, "body-markup") == 0;
    g_variant_iter_free(iter);
  }
  // With the answer stored, the second call of send goes on to Notify instead of asking again.
  sending->markup = markup;
  send(std::move(sending));
}

// Runs twice for a notification: first with `markup` unset, to query the capabilities, then with
// it set, to raise the notification.
void send(std::unique_ptr<Sending> sending) {
  auto state = sending->state.lock();
  if (!state || !state->bus) {
    sending->done(fail("The desktop didn't show the notification: it has gone away"));
    return;
  }
  if (!sending->markup) {
    g_dbus_connection_call(state->bus.get(), kName, kPath, kInterface, "GetCapabilities", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                           capabilities_cb, sending.release());
    return;
  }
  const auto& n = sending->notification;
  // A service that reads markup would otherwise render tags and links from message text.
  std::string body = n.body;
  // For example, "<b>hi</b>" goes out as "&lt;b&gt;hi&lt;/b&gt;" and shows as typed.
  if (*sending->markup)
    body = layer::Chars(g_markup_escape_text(n.body.c_str(), -1)).get();
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // The list holds pairs of key and label. The key has to match the one action_cb compares with,
  // or clicks are dropped.
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "Open");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("pellmora"));
  if (n.sound)
    g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(n.sound->c_str()));
  // The 0 replaces no earlier notification, and -1 leaves the display time to the service. The
  // call below takes over the floating `args`.
  GVariant* args = g_variant_new("(susssasa{sv}i)", "Pellmora", 0u, "", n.title.c_str(),
                                 body.c_str(), &actions, &hints, -1);
  g_dbus_connection_call(state->bus.get(), kName, kPath, kInterface, "Notify", args,
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                         notify_reply_cb, sending.release());
}

} // namespace

result<> detail::NotifierState::connect(const std::shared_ptr<NotifierState>& self) {
  // The connection is kept, so the signals are subscribed once. After a failure `bus` is still
  // empty and the next notification tries again.
  if (bus)
    return {};
  auto connected = dbus::connect(bus_address);
  if (!connected)
    return fail(fill("There's no desktop notification service: {}", connected.error()));
  bus = std::move(*connected);
  // Only the owner of the service's name may report clicks.
  action_signal = g_dbus_connection_signal_subscribe(bus.get(), kName, kInterface, "ActionInvoked",
                                                     kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                     action_cb, new Weak(self), free_weak_cb);
  // Each subscription gets its own weak pointer because each one frees its own when it ends.
  closed_signal = g_dbus_connection_signal_subscribe(
      bus.get(), kName, kInterface, "NotificationClosed", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      closed_cb, new Weak(self), free_weak_cb);
  return {};
}

Notifier::Notifier(ClickHandler on_click, std::string bus_address)
    : m_state(std::make_shared<detail::NotifierState>()) {
  m_state->on_click = std::move(on_click);
  m_state->bus_address = std::move(bus_address);
}

Notifier::~Notifier() = default;

void Notifier::notify(Notification notification, Done done) {
  if (auto connected = m_state->connect(m_state); !connected) {
    done(fail(connected.error()));
    return;
  }
  send(std::make_unique<Sending>(Sending{m_state, std::move(notification), std::move(done)}));
}

// Has to run before a "notify" command, which uses the Notifier made here. The click handler
// refers to `app`, so `app` must outlive that Notifier.
result<> NotificationPlugin::initialize(layer::App& app) {
  m_notifier = std::make_unique<Notifier>(
      [&app](const std::string& source, const nlohmann::json& extra) {
        app.emit_to(source, kClickedEvent, nlohmann::json{{"extra", extra}});
      },
      m_bus_address);
  return {};
}

// Returns true for a command it knows, even when it rejects the call, and false for others.
bool NotificationPlugin::handle(layer::App&, layer::Invocation&& call) {
  if (call.command == "is_permission_granted") {
    call.resolve(true);
    return true;
  }
  if (call.command == "request_permission") {
    call.resolve("granted");
    return true;
  }
  if (call.command == "notify") {
    auto notification = from_json(call.args.json(), call.window);
    if (!notification) {
      call.reject(notification.error());
      return true;
    }
    // The responder is copied because the answer can come after this method has returned and
    // `call` is gone.
    m_notifier->notify(std::move(*notification), [responder = call.responder](auto id) {
      if (id)
        responder.resolve(nullptr);
      else
        responder.reject(id.error());
    });
    return true;
  }
  return false;
}

} // namespace pellmora::plugins::notifications
