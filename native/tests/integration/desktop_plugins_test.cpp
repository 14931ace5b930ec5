// The path and window plugins called from a real page under Xvfb, with a dock stand-in
// listening for launcher badges on a private session bus.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "layer/app.hpp"
#include "layer/plugins/home.hpp"
#include "layer/plugins/window_badge.hpp"
#include "layer_fixture.hpp"
#include "plugin_page.hpp"

namespace pellmora::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;
namespace window_badge = plugins::window_badge;

// The script handed to start_suite only raises a flag, so it makes no plugin calls that could add
// updates of its own.
constexpr const char* kScript = "window.pageReady = true;";

// What a dock hears: every launcher-entry update on the bus, from anyone.
class Dock {
public:
  // A count of -1 stands for an update that carried no usable count, so it can't pass for the 0
  // expected when a badge is cleared.
  struct Update {
    std::string sender, path, app;
    std::int64_t count = -1;
    bool visible = false;
  };

  explicit Dock(const std::string& address) {
    GError* error = nullptr;
    // Opens a connection of its own rather than a shared one, so the destructor may close it. The
    // message bus flag makes the connection register with the bus, which signal matching relies
    // on.
    m_bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    EXPECT_TRUE(m_bus) << (error ? error->message : "");
    g_clear_error(&error);
    // The null sender, path and first argument match anything. Callbacks run from the main loop,
    // so updates grow only while a test turns it, as run_until does.
    m_signal = g_dbus_connection_signal_subscribe(
        m_bus, nullptr, window_badge::kInterface, "Update", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, update_cb, this, nullptr);
  }
  // The subscription holds a bare `this`, so it is ended before the connection is closed and
  // released.
  ~Dock() {
    g_dbus_connection_signal_unsubscribe(m_bus, m_signal);
    g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
    g_object_unref(m_bus);
  }

  std::vector<Update> updates;

private:
  static void update_cb(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                        const gchar*, GVariant* parameters, gpointer data) {
    auto* self = static_cast<Dock*>(data);
    Update update{sender ? sender : "", path, "", -1, false};
    // Reading a variant with the wrong format is a programming error in GLib, so the shape is
    // checked first. A signal of another shape is still recorded, with an empty app and a count of
    // -1.
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv})"))) {
      const gchar* app = nullptr;
      GVariant* properties = nullptr;
      // `&s` borrows the text from `parameters`, while `@a{sv}` hands over a reference that must
      // be released below.
      g_variant_get(parameters, "(&s@a{sv})", &app, &properties);
      update.app = app;
      gint64 count = -1;
      gboolean visible = FALSE;
      // A lookup leaves its target untouched when the key is absent or has another type, so the
      // starting values above are what a test then sees.
      g_variant_lookup(properties, "count", "x", &count);
      g_variant_lookup(properties, "count-visible", "b", &visible);
      update.count = count;
      update.visible = visible;
      g_variant_unref(properties);
    }
    self->updates.push_back(update);
  }

  GDBusConnection* m_bus = nullptr;
  guint m_signal = 0;
};

class DesktopPlugins : public PluginPageTest {
protected:
  static void SetUpTestSuite() {
    // The window plugin sends on the bus it is given here; a Dock hears it only if that is the bus
    // at s_address.
    start_suite("desktop", kScript, [](layer::Builder& builder, const std::string& bus) {
      builder.plugin(std::make_unique<plugins::home::PathPlugin>())
          .plugin(std::make_unique<window_badge::WindowPlugin>(bus));
    });
  }
  static void TearDownTestSuite() { stop_suite(); }
};

TEST_F(DesktopPlugins, BadgeCountReachesTheDockAndNullOrZeroClearsIt) {
  Dock dock(s_address);
  struct Case {
    const char* args;
    std::int64_t count;
    bool visible;
  };
  // The order matters: 0 follows 7 and null follows 3, so both clear a badge that is showing. The
  // last two find it already cleared and must still send an update.
  const Case cases[] = {
      {"{count: 7}", 7, true},     {"{count: 0}", 0, false},  {"{count: 3}", 3, true},
      {"{count: null}", 0, false}, {"{count: -2}", 0, false}, {"{}", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Waiting for growth past this size keeps an update from an earlier case from satisfying the
    // wait.
    const auto before = dock.updates.size();
    EXPECT_EQ(call("plugin:window|set_badge_count", c.args),
              (json{{"ok", true}, {"value", nullptr}}));
    ASSERT_TRUE(run_until([&] { return dock.updates.size() > before; }));
    const auto& update = dock.updates.back();
    EXPECT_EQ(update.app, "application://pellmora.desktop");
    EXPECT_EQ(update.path, window_badge::kObjectPath);
    EXPECT_EQ(update.count, c.count);
    EXPECT_EQ(update.visible, c.visible);
  }
}

TEST_F(DesktopPlugins, BadgeRejectsCountsThatAreNotWholeNumbers) {
  Dock dock(s_address);
  for (const char* args : {"{count: 2.5}", "{count: '3'}", "{count: true}"}) {
    SCOPED_TRACE(args);
    auto answer = call("plugin:window|set_badge_count", args);
    EXPECT_EQ(answer["ok"], false);
    EXPECT_NE(answer["error"].get<std::string>().find("count"), std::string::npos) << answer;
  }
  // A good call afterwards is the only update the dock hears.
  EXPECT_EQ(call("plugin:window|set_badge_count", "{count: 1}")["ok"], true);
  ASSERT_TRUE(run_until([&] { return !dock.updates.empty(); }));
  // The condition is never met, so this just turns the loop for 100 ms and gives any extra update
  // time to arrive.
  run_until([] { return false; }, std::chrono::milliseconds(100));
  ASSERT_EQ(dock.updates.size(), 1u);
  EXPECT_EQ(dock.updates[0].count, 1);
}

TEST_F(DesktopPlugins, HomeDirAnswersTheHomeVariable) {
  const char* home = std::getenv("HOME");
  // The expected answer below is built from this pointer, so the test must stop here if it is
  // null.
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(call("plugin:path|home_dir", "{}"), (json{{"ok", true}, {"value", home}}));
  // Only the commands these plugins know are answered.
  for (const char* command : {"plugin:path|resolve_directory", "plugin:window|set_title"}) {
    // Each name carries the prefix of a registered plugin, so the prefix alone must not be enough
    // for an answer.
    SCOPED_TRACE(command);
    auto answer = call(command, "{}");
    EXPECT_EQ(answer["ok"], false);
    EXPECT_NE(answer["error"].get<std::string>().find("not found"), std::string::npos) << answer;
  }
}

} // namespace
} // namespace pellmora::testing
