// The real tray icon through the app-indicator library, with a stand-in status area on the
// test's session bus: the icon registers with it, shows the tray's title, picture and menu
// over D-Bus, follows refreshes, and a click in the menu reaches the tray.

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "layer_fixture.hpp"
#include "tray/tray.hpp"
#include "tray_app_fixture.hpp"

namespace pellmora::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Runs a small D-Bus status area in the test process and reads the tray back through it.
// FakeWatcher serves the interface below from its own thread and records who registers; its state
// is shared with the test under one mutex. The test then uses the watcher's connection to query
// the recorded item: call() makes each blocking request on a worker thread while the main loop
// turns, and the readers turn replies into JSON or a Node tree that outline() and find_label()
// search. The watcher has to own its name before the tray is installed.
constexpr const char* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// A status area's watcher on a connection and thread of its own, so it answers while the
// program's main thread is busy, and the test can call the program from there.
class FakeWatcher {
public:
  FakeWatcher() {
    // Started in the body rather than an initialiser, because m_thread is declared first and run()
    // writes to members whose defaults are set after it.
    m_thread = std::thread([this] { run(); });
    std::unique_lock lock(m_lock);
    // Waits until run() has finished its set-up, successful or not. The predicate also covers a
    // thread that got there before this wait began.
    m_changed.wait(lock, [this] { return m_ready; });
  }
  ~FakeWatcher() {
    if (m_loop)
      g_main_context_invoke(m_context, quit_cb, m_loop);
    // The thread uses this object's members until run() returns, so it has to end before they are
    // destroyed.
    m_thread.join();
  }

  bool owns_name() {
    std::lock_guard lock(m_lock);
    return m_owned;
  }
  // The bus name and object path of the registered item, once there is one.
  std::optional<std::pair<std::string, std::string>> item() {
    std::lock_guard lock(m_lock);
    return m_item;
  }
  // Needs no lock: run() stores the pointer before it sets m_ready, and the constructor returns
  // only after seeing that flag. The watcher keeps ownership, so callers must not unref it.
  GDBusConnection* bus() const { return m_bus; }

private:
  static gboolean quit_cb(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }

  static void method_cb(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeWatcher*>(data);
    // A host registration is also answered but leaves no trace. A second item replaces the first.
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
      const gchar* service = nullptr;
      // "&s" borrows the text from parameters; the assignment to m_item copies it.
      g_variant_get(parameters, "(&s)", &service);
      std::lock_guard lock(self->m_lock);
      // The sender is the caller's unique bus name and the argument is used as the object path.
      // Both are stored before the reply goes out, so a caller that has its answer is already
      // visible through item().
      self->m_item = {sender, service};
    }
    // A null value sends an empty reply, which fits because neither method in the XML has an out
    // argument.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* property_cb(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* name, GError**, gpointer data) {
    auto* self = static_cast<FakeWatcher*>(data);
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0)
      return g_variant_new_boolean(TRUE);
    if (g_strcmp0(name, "ProtocolVersion") == 0)
      return g_variant_new_int32(0);
    // What is left is the list of items, empty until one registers. An entry is name and path
    // joined, so ":1.7" and "/a/b" give ":1.7/a/b".
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    std::lock_guard lock(self->m_lock);
    if (self->m_item)
      g_variant_builder_add(&items, "s", (self->m_item->first + self->m_item->second).c_str());
    return g_variant_builder_end(&items);
  }

  void run() {
    m_context = g_main_context_new();
    // GDBus delivers calls on a registered object to the context that is thread-default at
    // registration, so this push has to come before the object is registered.
    g_main_context_push_thread_default(m_context);
    m_loop = g_main_loop_new(m_context, FALSE);
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A private connection instead of the process-wide shared one, so the watcher has a bus name
    // of its own. The message-bus flag is needed for the connection to introduce itself to the bus
    // and receive that name.
    m_bus = address ? g_dbus_connection_new_for_address_sync(
                          address,
                          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, nullptr, nullptr)
                    : nullptr;
    g_free(address);
    guint object = 0;
    if (m_bus) {
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
      static const GDBusInterfaceVTable vtable = {method_cb, property_cb, nullptr, {}};
      // The object is in place before the name is requested, so nobody can find the name without
      // the object behind it.
      object = g_dbus_connection_register_object(
          m_bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr, nullptr);
      g_dbus_node_info_unref(node);
      // Flag 4 asks the bus not to queue the request: if another process holds the name, the
      // answer comes at once with a code other than 1. A failed call leaves code at 0, so m_owned
      // stays false in both cases.
      GVariant* reply = g_dbus_connection_call_sync(
          m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      guint32 code = 0;
      if (reply) {
        g_variant_get(reply, "(u)", &code);
        g_variant_unref(reply);
      }
      std::lock_guard lock(m_lock);
      m_owned = code == 1; // primary owner
    }
    {
      std::lock_guard lock(m_lock);
      // Set even when there is no connection, or the constructor would wait forever; owns_name()
      // then tells the test that the set-up failed.
      m_ready = true;
    }
    m_changed.notify_all();
    if (m_bus)
      g_main_loop_run(m_loop);
    if (object)
      g_dbus_connection_unregister_object(m_bus, object);
    if (m_bus) {
      // Closing the connection also gives up the bus name, which frees it for a later watcher.
      g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
      g_object_unref(m_bus);
    }
    g_main_loop_unref(m_loop);
    g_main_context_pop_thread_default(m_context);
    g_main_context_unref(m_context);
  }

  std::thread m_thread;
  // Guards m_ready, m_owned and m_item. The three pointers below are set before m_ready instead.
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_ready = false, m_owned = false;
  std::optional<std::pair<std::string, std::string>> m_item;
  GMainContext* m_context = nullptr;
  GMainLoop* m_loop = nullptr;
  GDBusConnection* m_bus = nullptr;
};

// Runs a blocking D-Bus call on a thread of its own while the main loop keeps going, since
// the program answers from its main thread.
GVariant* call(GDBusConnection* bus, const std::string& name, const std::string& path,
               const char* interface, const char* method, GVariant* args) {
  GVariant* reply = nullptr;
  std::atomic<bool> done{false};
  // The lambda captures locals by reference, which holds because the join below comes before the
  // return. A floating args is consumed by the call, and the caller owns the reply, which is null
  // after an error.
  std::thread worker([&] {
    GError* error = nullptr;
    reply = g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), interface, method, args,
                                        nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (error) {
      ADD_FAILURE() << method << ": " << error->message;
      g_error_free(error);
    }
    done = true;
  });
  // The result is not checked: the join waits for the worker in any case, and the call's own 10000
  // ms timeout bounds that wait.
  run_until([&] { return done.load(); });
  worker.join();
  return reply;
}

// The item's properties as JSON (strings, booleans and object paths only).
json item_properties(GDBusConnection* bus, const std::pair<std::string, std::string>& item) {
  GVariant* reply = call(bus, item.first, item.second, "org.freedesktop.DBus.Properties", "GetAll",
                         g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  json out = json::object();
  if (!reply)
    return out;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a{sv})", &iter);
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The loop form frees the previous value on each round, so leaving early would need an unref by
  // hand.
  while (g_variant_iter_loop(iter, "{&sv}", &key, &value)) {
    // Values of other types are skipped, so looking up such a key later yields null.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
        g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH))
      out[key] = g_variant_get_string(value, nullptr);
  }
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return out;
}

struct Node {
  int id = 0;
  std::string label, type;
  // The defaults stand for properties a layout leaves out: an entry without "enabled" counts as
  // enabled.
  bool enabled = true;
  std::vector<Node> children;
};

Node read_node(GVariant* node) {
  Node out;
  GVariant* props = nullptr;
  GVariant* children = nullptr;
  // The "@" formats hand over new references, released at the end. The "&s" texts looked up below
  // point into props, so they are copied first.
  g_variant_get(node, "(i@a{sv}@av)", &out.id, &props, &children);
  const gchar* text = nullptr;
  if (g_variant_lookup(props, "label", "&s", &text))
    out.label = text;
  if (g_variant_lookup(props, "type", "&s", &text))
    out.type = text;
  gboolean enabled = TRUE;
  if (g_variant_lookup(props, "enabled", "b", &enabled))
    out.enabled = enabled;
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    // Each child arrives wrapped in a variant and must be unwrapped before it has the same
    // (ia{sv}av) shape as its parent and can be read recursively.
    GVariant* child = g_variant_get_variant(boxed);
    out.children.push_back(read_node(child));
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(props);
  g_variant_unref(children);
  return out;
}

Node menu_layout(GDBusConnection* bus, const std::string& name, const std::string& path) {
  // Asks from the root entry 0, at unlimited depth (-1), with an empty name list meaning all
  // properties. A failed call gives a Node without children, so its outline is empty.
  GVariant* reply = call(bus, name, path, "com.canonical.dbusmenu", "GetLayout",
                         g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  if (!reply)
    return {};
  guint32 revision = 0;
  GVariant* root = nullptr;
  g_variant_get(reply, "(u@(ia{sv}av))", &revision, &root);
  Node out = read_node(root);
  g_variant_unref(root);
  g_variant_unref(reply);
  return out;
}

// The menu as lines: "-" for separators, "!" before disabled entries, submenus indented.
std::vector<std::string> outline(const Node& menu, const std::string& indent = "") {
  std::vector<std::string> out;
  for (const auto& child : menu.children) {
    if (child.type == "separator") {
      out.push_back(indent + "-");
      continue;
    }
    // The mark follows the indent: a disabled "Turn off" one level down becomes "  !Turn off".
    out.push_back(indent + (child.enabled ? "" : "!") + child.label);
    for (const auto& line : outline(child, indent + "  "))
      out.push_back(line);
  }
  return out;
}

// Searches depth first and returns the first match, or null. The pointer leads into the given
// tree, so that tree must outlive it.
const Node* find_label(const Node& menu, const std::string& label) {
  for (const auto& child : menu.children) {
    if (child.label == label)
      return &child;
    if (const Node* found = find_label(child, label))
      return found;
  }
  return nullptr;
}

class TrayIndicator : public TrayApp {};

TEST_F(TrayIndicator, ShowsTheTrayOverTheStatusAreaProtocol) {
  FakeWatcher watcher;
  ASSERT_TRUE(watcher.owns_name());
  FakeGateway gateway; // no gateway program: the first read finds it absent

  auto installed = tray::install(app());
  ASSERT_TRUE(installed) << installed.error();
  // Registration arrives on the watcher's thread, so the test polls for it.
  ASSERT_TRUE(run_until([&] { return watcher.item().has_value(); }, 10s));
  const auto item = *watcher.item();

  json props = item_properties(watcher.bus(), item);
  EXPECT_EQ(props["Id"], "pellmora");
  EXPECT_EQ(props["Title"], "Pellmora \u00b7 Not signed in");
  EXPECT_EQ(props["Status"], "Active");
  ASSERT_TRUE(props["IconName"].is_string());
  EXPECT_TRUE(props["IconName"].get<std::string>().ends_with("/signal-problem.png"))
      << props["IconName"];
  ASSERT_TRUE(props["Menu"].is_string());
  const std::string menu_path = props["Menu"];

  const std::vector<std::string> want = {
      "!Not signed in",
      "-",
      "Open panel",
      "Open Pellmora",
      "Keep awake",
      "  !Sleeps as usual",
      "  -",
      "  For 1 hour",
      "  For 4 hours",
      "  Until tomorrow 08:00",
      "  Until I turn it off",
      "  -",
      "  !Turn off",
      "  Keep-awake settings\u2026",
      "-",
      "Quit Pellmora",
  };
  EXPECT_EQ(outline(menu_layout(watcher.bus(), item.first, menu_path)), want);

  // A refresh changes the title, the picture and the menu.
  tray::tray_set_state(app().store(), {{"signedIn", true}, {"waiting", 1}});
  // Each poll is a full D-Bus round trip that turns the main loop itself, which lets the refresh
  // get through.
  ASSERT_TRUE(run_until(
      [&] {
        return item_properties(watcher.bus(), item)["Title"] ==
               "Pellmora \u00b7 Needs you \u00b7 1 to approve";
      },
      10s));
  props = item_properties(watcher.bus(), item);
  EXPECT_TRUE(props["IconName"].get<std::string>().ends_with("/signal-needs-you.png"));
  // Read afresh after the refresh, so the id clicked below belongs to the current layout.
  const Node menu = menu_layout(watcher.bus(), item.first, menu_path);
  ASSERT_NE(find_label(menu, "Review 1 waiting for your OK\u2026"), nullptr)
      << ::testing::PrintToString(outline(menu));

  // A click in the status area's menu reaches the tray: "Open panel" opens the panel.
  const Node* open = find_label(menu, "Open panel");
  ASSERT_NE(open, nullptr);
  GVariant* reply = call(watcher.bus(), item.first, menu_path, "com.canonical.dbusmenu", "Event",
                         g_variant_new("(isvu)", open->id, "clicked", g_variant_new_int32(0), 0u));
  if (reply)
    g_variant_unref(reply);
  // The reply to the event does not prove the panel exists yet, so the window is awaited.
  ASSERT_TRUE(run_until([&] { return app().window("tray") != nullptr; }, 10s));
  EXPECT_TRUE(app().window("tray")->is_visible());
}

} // namespace
} // namespace pellmora::testing
