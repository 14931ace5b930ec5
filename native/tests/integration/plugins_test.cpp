// The window layer's plugins in a real application under Xvfb, with stand-in desktop
// services (notifications, file manager) on a private session bus.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "layer/app.hpp"
#include "layer/plugins/clipboard.hpp"
#include "layer/plugins/dialog.hpp"
#include "layer/plugins/notifications.hpp"
#include "layer/plugins/opener.hpp"
#include "layer_fixture.hpp"
#include "plugin_page.hpp"

namespace pellmora::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Records the clicks this page hears, as the web client's notification wrapper would.
constexpr const char* kScript = R"(window.clicked = [];
window.__PELLMORA__.listen("notification:clicked", function (e) { window.clicked.push(e.payload); });
window.pageReady = true;)";

// The argument order matters to the tests, which read Notify's parameters by position counted from
// zero: 0 is the application's name, 3 the title, 4 the body and 6 the hints.
constexpr const char* kNotificationsXml = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

constexpr const char* kFileManagerXml = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)";

// Opens a separate connection on each call, so each caller has its own unique name on the bus, as
// separate programs would. The caller owns the reference; a failure is recorded as a test failure
// and gives null.
GDBusConnection* connect_to(const std::string& address) {
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  EXPECT_TRUE(bus) << (error ? error->message : "");
  g_clear_error(&error);
  return bus;
}

// A desktop service on its own bus connection: owns a well-known name, serves one object
// from introspection XML and records every call.
class StandIn {
public:
  struct Call {
    std::string method;
    GVariant* parameters;
  };

  StandIn(const std::string& address, const char* name, const char* path, const char* xml)
      : m_bus(connect_to(address)), m_name(name), m_path(path) {
    GError* error = nullptr;
    m_info = g_dbus_node_info_new_for_xml(xml, &error);
    EXPECT_TRUE(m_info) << (error ? error->message : "");
    g_clear_error(&error);
    static const GDBusInterfaceVTable vtable = {method_cb, nullptr, nullptr, {}};
    m_object = g_dbus_connection_register_object(m_bus, path, m_info->interfaces[0], &vtable, this,
                                                 nullptr, &error);
    EXPECT_GT(m_object, 0u) << (error ? error->message : "");
    g_clear_error(&error);
    GVariant* owned = g_dbus_connection_call_sync(
        m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name, 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    EXPECT_TRUE(owned) << (error ? error->message : "");
    g_clear_error(&error);
    guint32 reply = 0;
    if (owned)
      g_variant_get(owned, "(u)", &reply);
    EXPECT_EQ(reply, 1u) << "the name is taken";
    if (owned)
      g_variant_unref(owned);
  }

  ~StandIn() {
    for (auto& call : m_calls)
      g_variant_unref(call.parameters);
    g_dbus_connection_unregister_object(m_bus, m_object);
    // Closing the connection makes the bus release the well-known name, so a later test can claim
    // it or find it without an owner.
    g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
    g_object_unref(m_bus);
    g_dbus_node_info_unref(m_info);
  }

  const std::vector<Call>& calls() const { return m_calls; }
  // Searches from the newest call back and gives null when the method was never called. The
  // pointer leads into the vector, so a further recorded call may invalidate it.
  const Call* last(const std::string& method) const {
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
      if (it->method == method)
        return &*it;
    return nullptr;
  }
  // Broadcasts from the service's own connection, the one that owns the name. A freshly made
  // `parameters` is taken over by the emission, so callers don't release it. The flush sends the
  // signal out before returning.
  void emit(const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(m_bus, nullptr, m_path.c_str(), m_info->interfaces[0]->name,
                                  signal, parameters, nullptr);
    g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
  }

  std::vector<std::string> capabilities = {"actions", "body", "body-markup", "sound"};
  // The id the next Notify answers with, raised after each use: the first notification gets 41,
  // the second 42. Tests emit clicks with the same number.
  guint32 next_id = 41;

private:
  // GDBus calls this from the main loop of the thread that registered the object, so the test must
  // keep that loop turning for the service to answer; waiting for the page's reply does so.
  static void method_cb(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StandIn*>(data);
    // The parameters belong to the invocation, so an extra reference keeps them readable after the
    // reply is sent.
    self->m_calls.push_back({method, g_variant_ref(parameters)});
    const std::string m = method;
    if (m == "GetCapabilities") {
      GVariantBuilder caps;
      g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
      for (const auto& c : self->capabilities)
        g_variant_builder_add(&caps, "s", c.c_str());
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &caps));
    } else if (m == "Notify") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", self->next_id++));
    } else {
      // No value means an empty reply, which fits ShowItems because its XML declares no output.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  GDBusConnection* m_bus;
  std::string m_name, m_path;
  GDBusNodeInfo* m_info = nullptr;
  guint m_object = 0;
  std::vector<Call> m_calls;
};

// The tests share one application and bus but not a page: the base class opens a new window for
// each test, so window.clicked starts empty every time.
class Plugins : public PluginPageTest {
protected:
  static void SetUpTestSuite() {
    start_suite("plugins", kScript, [](layer::Builder& builder, const std::string& bus) {
      builder.plugin(std::make_unique<plugins::opener::OpenerPlugin>(bus))
          .plugin(std::make_unique<plugins::notifications::NotificationPlugin>(bus))
          .plugin(std::make_unique<plugins::clipboard::ClipboardPlugin>())
          .plugin(std::make_unique<plugins::dialog::DialogPlugin>())
          .url_opener([](const std::string& url) -> result<void> {
            // Stands in for the desktop's own way of opening links: the address is noted and
            // success reported, so no browser starts during the tests.
            s_opened.push_back(url);
            return {};
          });
    });
  }
  static void TearDownTestSuite() { stop_suite(); }

  void SetUp() override {
    // The list is static and outlives a test, so it is emptied before the new page loads.
    s_opened.clear();
    PluginPageTest::SetUp();
  }

  // Hides the base class's version, which takes script source. JSON text is valid script, so the
  // dumped arguments can be pasted into the call as they are.
  json call(const std::string& command, const json& args) {
    return PluginPageTest::call(command, args.dump());
  }
  // Runs `body` as a function body, so it needs a `return` to give a value. A script failure is
  // recorded as a test failure and gives a JSON null.
  json eval(const std::string& body) {
    auto value = run_js(m_window->web_view(), body);
    EXPECT_TRUE(value.has_value()) << (value ? "" : value.error());
    return value ? *value : json();
  }

  static inline std::vector<std::string> s_opened;
};

// Returns a copy, because the text inside the child may go away once the child is released.
std::string string_in(GVariant* tuple, std::size_t index) {
  GVariant* child = g_variant_get_child_value(tuple, index);
  std::string text = g_variant_get_string(child, nullptr);
  g_variant_unref(child);
  return text;
}

TEST_F(Plugins, NotificationReachesTheServiceAndItsClickReachesThePage) {
  StandIn service(s_address, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                  kNotificationsXml);
  EXPECT_EQ(call("plugin:notification|is_permission_granted", json::object()),
            (json{{"ok", true}, {"value", true}}));
  EXPECT_EQ(call("plugin:notification|request_permission", json::object()),
            (json{{"ok", true}, {"value", "granted"}}));

  // Includes a null member on purpose: the click must bring this object back whole, and the
  // comparison at the end would notice if parentId had been dropped.
  const json extra = {
      {"kind", "message"}, {"roomId", "r1"}, {"messageId", "m7"}, {"parentId", nullptr}};
  EXPECT_EQ(call("plugin:notification|notify", {{"title", "Ada Lovelace"},
                                                {"body", "<b>hi</b> & <a href='x'>bye</a>"},
                                                {"sound", "message-new-instant"},
                                                {"extra", extra}}),
            (json{{"ok", true}, {"value", nullptr}}));

  const auto* notify = service.last("Notify");
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ(string_in(notify->parameters, 0), "Pellmora");
  EXPECT_EQ(string_in(notify->parameters, 3), "Ada Lovelace");
  // The service reads markup, so the message text is escaped rather than rendered.
  EXPECT_EQ(string_in(notify->parameters, 4),
            "&lt;b&gt;hi&lt;/b&gt; &amp; &lt;a href=&apos;x&apos;&gt;bye&lt;/a&gt;");
  GVariant* hints = g_variant_get_child_value(notify->parameters, 6);
  const gchar* sound = nullptr;
  // "&s" borrows the text from `hints` instead of copying it, so `hints` is released after the
  // comparison.
  EXPECT_TRUE(g_variant_lookup(hints, "sound-name", "&s", &sound));
  EXPECT_STREQ(sound, "message-new-instant");
  g_variant_unref(hints);

  // A click reported by someone else than the service is ignored...
  GDBusConnection* impostor = connect_to(s_address);
  // Path, interface, signal and id 41 all match the real service's click; what differs is the
  // sending connection, so the plugin has to tell them apart by sender.
  g_dbus_connection_emit_signal(impostor, nullptr, "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications", "ActionInvoked",
                                g_variant_new("(us)", 41u, "default"), nullptr);
  g_dbus_connection_flush_sync(impostor, nullptr, nullptr);
  // ...and the service's own click reaches the page that raised the notification.
  service.emit("ActionInvoked", g_variant_new("(us)", 41u, "default"));
  ASSERT_TRUE(run_until([&] { return eval("return window.clicked.length;") != json(0); }));
  // A round trip later, still exactly the one click.
  EXPECT_EQ(call("plugin:notification|is_permission_granted", json::object())["ok"], true);
  // Compares the whole array, so a second entry from the impostor would fail here as surely as a
  // wrong payload.
  EXPECT_EQ(eval("return window.clicked;"), json::array({{{"extra", extra}}}));
  g_object_unref(impostor);
}

TEST_F(Plugins, NotificationWithoutExtraClicksBackWithNullAndOtherActionsAreIgnored) {
  StandIn service(s_address, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                  kNotificationsXml);
  // Leaving out "body-markup" is what changes the expected body: with the default list the "<" in
  // "a < b" would arrive as "&lt;".
  service.capabilities = {"actions", "body"};
  service.next_id = 7;
  EXPECT_EQ(call("plugin:notification|notify", {{"title", "Plain"}, {"body", "a < b"}})["ok"],
            true);
  const auto* notify = service.last("Notify");
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ(string_in(notify->parameters, 4), "a < b"); // no markup: sent as it is

  // Three near misses and a hit in order: the right id with another action, an unknown id with the
  // right action, then 7 with "default". A single entry in the page's list shows that the first
  // two were dropped.
  service.emit("ActionInvoked", g_variant_new("(us)", 7u, "snooze"));
  service.emit("ActionInvoked", g_variant_new("(us)", 999u, "default"));
  service.emit("ActionInvoked", g_variant_new("(us)", 7u, "default"));
  ASSERT_TRUE(run_until([&] { return eval("return window.clicked.length;") != json(0); }));
  EXPECT_EQ(eval("return window.clicked;"), json::array({{{"extra", nullptr}}}));
}

TEST_F(Plugins, NotificationFailsPlainlyWithoutAService) {
  auto answer = call("plugin:notification|notify", {{"title", "Nobody listens"}});
  EXPECT_EQ(answer["ok"], false);
  EXPECT_TRUE(
      answer["error"].get<std::string>().starts_with("The desktop didn't show the notification: "))
      << answer;
  EXPECT_EQ(call("plugin:notification|notify", {{"body", "no title"}}),
            (json{{"ok", false}, {"error", "A notification needs a title."}}));
}

// Checks that the file manager receives a list of one file URI rather than a plain path, and that
// a path with no file behind it is reported to the page as an error.
TEST_F(Plugins, RevealShowsTheFileInTheFileManager) {
  StandIn files(s_address, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                kFileManagerXml);
  const fs::path file = s_temp / "saved report.md";
  std::ofstream(file) << "report";
  EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"path", file.string()}}),
            (json{{"ok", true}, {"value", nullptr}}));
  const auto* shown = files.last("ShowItems");
  ASSERT_NE(shown, nullptr);
  GVariant* uris = g_variant_get_child_value(shown->parameters, 0);
  ASSERT_EQ(g_variant_n_children(uris), 1u);
  const gchar* uri = nullptr;
  g_variant_get_child(uris, 0, "&s", &uri);
  // The space must be percent-encoded: "saved report.md" becomes "saved%20report.md".
  EXPECT_EQ(std::string(uri), "file://" + s_temp.string() + "/saved%20report.md");
  g_variant_unref(uris);

  EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"path", (s_temp / "gone.md").string()}}),
            (json{{"ok", false}, {"error", "That file isn't there any more."}}));
}

// The upper-case "HTTP" shows that the scheme's case doesn't matter, and the empty string that an
// address without a scheme is refused.
TEST_F(Plugins, OpenerOpensOnlyWebMailAndPhoneLinks) {
  for (const char* url : {"https://example.com/a?b=1", "HTTP://example.com",
                          "mailto:ada@example.com", "tel:+441234567"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", url}}),
              (json{{"ok", true}, {"value", nullptr}}));
  }
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "app://localhost/x",
                          "ftp://example.com", ""}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", url}}),
              (json{{"ok", false}, {"error", "Pellmora only opens web, email and phone links."}}));
  }
  // The opener saw the four accepted links in order and unchanged, "HTTP" included, and none of
  // the refused ones.
  EXPECT_EQ(s_opened, (std::vector<std::string>{"https://example.com/a?b=1", "HTTP://example.com",
                                                "mailto:ada@example.com", "tel:+441234567"}));
}

TEST_F(Plugins, ClipboardHoldsTheWrittenText) {
  // Accents, a symbol, quotes and a line break each have to survive the trip through JSON, the
  // page's script and the plugin.
  const std::string text = "héllo ✓ \"quoted\"\nsecond line";
  EXPECT_EQ(call("plugin:clipboard|write_text", {{"text", text}}),
            (json{{"ok", true}, {"value", nullptr}}));
  gchar* held = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(std::string(held), text);
  g_free(held);
}

// Puts `bytes` on the clipboard under `type` alone, the way a program holding a picture does.
void offer_on_clipboard(const char* type, std::string bytes) {
  // GTK asks for the data later, after this function has returned, so the bytes need static
  // storage. It also lets the callback do without captures, which a C function pointer can't
  // carry. A new offer replaces the previous bytes.
  static std::string offered;
  offered = std::move(bytes);
  GtkTargetEntry entry{const_cast<gchar*>(type), 0, 0};
  gtk_clipboard_set_with_data(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &entry, 1,
      [](GtkClipboard*, GtkSelectionData* selection, guint, gpointer) {
        // 8 is the number of bits in a unit, so the length is counted in bytes.
        gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                               reinterpret_cast<const guchar*>(offered.data()),
                               static_cast<gint>(offered.size()));
      },
      nullptr, nullptr);
}

// A 6 x 4 picture encoded as `format` ("png", "bmp").
std::string small_picture(const char* format) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 6, 4);
  // A new pixbuf's pixels are uninitialised, so they are filled. The value reads as red, green,
  // blue and alpha: 200, 40, 90 and fully opaque.
  gdk_pixbuf_fill(pixbuf, 0xc8285aff);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, nullptr, nullptr));
  // The size is passed along because encoded pictures contain zero bytes, at which a plain C
  // string would end.
  std::string bytes(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

std::string from_base64(const std::string& text) {
  gsize size = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &size);
  std::string decoded(reinterpret_cast<const char*>(bytes), size);
  g_free(bytes);
  return decoded;
}

// Covers both ways a picture can leave the clipboard: a PNG handed on untouched, and another
// format encoded anew. The second can't be compared byte for byte, so it is decoded and measured
// instead.
TEST_F(Plugins, ClipboardGivesThePictureItHolds) {
  // A PNG comes back byte for byte: the attachment is the picture that was copied.
  const std::string png = small_picture("png");
  offer_on_clipboard("image/png", png);
  json answer = call("plugin:clipboard|read_image", json::object());
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(from_base64(answer["value"].get<std::string>()), png);

  // Another format is converted to PNG.
  offer_on_clipboard("image/bmp", small_picture("bmp"));
  answer = call("plugin:clipboard|read_image", json::object());
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  const std::string converted = from_base64(answer["value"].get<std::string>());
  // These eight bytes open every PNG file.
  ASSERT_TRUE(converted.starts_with("\x89PNG\r\n\x1a\n"));
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(converted.data()),
                                      converted.size(), nullptr));
  // Closing tells the loader that the data is complete; a cut-off picture would fail here.
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  // The pixbuf belongs to the loader, so it is measured before the loader is released.
  GdkPixbuf* read = gdk_pixbuf_loader_get_pixbuf(loader);
  EXPECT_EQ(gdk_pixbuf_get_width(read), 6);
  EXPECT_EQ(gdk_pixbuf_get_height(read), 4);
  g_object_unref(loader);
}

// Having no usable picture is a normal answer, not a failure: the page gets ok with null both for
// plain text and for bytes that don't decode.
TEST_F(Plugins, ClipboardWithoutAPictureGivesNull) {
  const json none = {{"ok", true}, {"value", nullptr}};
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "just words", -1);
  EXPECT_EQ(call("plugin:clipboard|read_image", json::object()), none);
  // Called a PNG but not one: nothing GTK can read either.
  offer_on_clipboard("image/png", "not a picture at all");
  EXPECT_EQ(call("plugin:clipboard|read_image", json::object()), none);
}

TEST_F(Plugins, ClipboardRefusesAPictureTooLargeToPaste) {
  std::string huge = small_picture("png");
  // Pads a real PNG with zeros to one byte over the limit. Its beginning is still a proper
  // picture, so the size is what gets it refused.
  huge.resize(plugins::clipboard::kMaxPictureBytes + 1, '\0');
  offer_on_clipboard("image/png", std::move(huge));
  EXPECT_EQ(call("plugin:clipboard|read_image", json::object()),
            (json{{"ok", false},
                  {"error", "The picture on the clipboard is too large to paste (over 25 MB)."}}));
}

// Needs no window or bus, since it just turns JSON into a request; hence a plain test without the
// fixture.
TEST(DialogRequest, ReadsThePagesOptions) {
  auto request = plugins::dialog::open_request_from_json(
      {{"directory", true}, {"title", "Choose the agent's folder"}, {"defaultPath", "/home/ada"}});
  ASSERT_TRUE(request.has_value());
  EXPECT_TRUE(request->directory);
  EXPECT_EQ(request->title, "Choose the agent's folder");
  EXPECT_EQ(request->default_path, "/home/ada");
  // An empty object is a valid request: directory falls back to false and the default path stays
  // unset. An array, which can't hold named options, is refused.
  auto bare = plugins::dialog::open_request_from_json(json::object());
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(bare->directory);
  EXPECT_FALSE(bare->default_path.has_value());
  EXPECT_FALSE(plugins::dialog::open_request_from_json(json::array()).has_value());
}

} // namespace
} // namespace pellmora::testing
