#include "tray/tray_indicator.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "core/text.hpp"
#include "layer/gobject.hpp"
#include "layer/plugins/files.hpp"
#include "shell/paths.hpp"

namespace pellmora::tray {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;

// The few functions of the app-indicator library that the tray uses. The indicator is a
// GObject; its type is the library's business.
struct Api {
  GObject* (*create)(const char* id, const char* icon_name, int category) = nullptr;
  void (*set_status)(GObject*, int status) = nullptr;
  void (*set_menu)(GObject*, GtkMenu* menu) = nullptr;
  void (*set_icon_full)(GObject*, const char* icon_name, const char* description) = nullptr;
  void (*set_title)(GObject*, const char* title) = nullptr;
};

template <class F> bool find(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  return slot != nullptr;
}

result<Api> open_api() {
  void* library = nullptr;
  for (const char* name : {"libayatana-appindicator3.so.1", "libappindicator3.so.1"}) {
    library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library)
      break;
  }
  if (!library) {
    return fail("the app-indicator library isn't installed (libayatana-appindicator3.so.1 or "
                "libappindicator3.so.1)");
  }
  // The library stays loaded for the life of the process: the icon lives that long.
  Api api;
  const bool complete = find(library, "app_indicator_new", api.create) &&
                        find(library, "app_indicator_set_status", api.set_status) &&
                        find(library, "app_indicator_set_menu", api.set_menu) &&
                        find(library, "app_indicator_set_icon_full", api.set_icon_full) &&
                        find(library, "app_indicator_set_title", api.set_title);
  if (!complete)
    return fail("the app-indicator library is missing functions the tray needs");
  return api;
}

// Loaded once, on the first install.
const result<Api>& api() {
  static const result<Api> loaded = open_api();
  return loaded;
}

// A status area is running when something owns the StatusNotifierWatcher name. Without
// one the library would fall back to an old-style icon that most desktops no longer show.
// The session bus comes back to be kept: GLib drops its shared connection with the last
// reference, and the library's own lookup could otherwise race with that connection closing.
result<layer::GObjectPtr<GDBusConnection>> check_host() {
  GError* raw = nullptr;
  auto bus = layer::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  layer::Error error(raw);
  if (!bus)
    return fail(fill("there's no session bus ({})", error ? error->message : "unknown reason"));
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", kWatcher), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      5000, nullptr, &raw);
  error.reset(raw);
  if (!reply) {
    return fail(fill("couldn't ask the session bus for a status area ({})",
                     error ? error->message : "unknown reason"));
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  if (!owned)
    return fail(fill("no status area is running on this desktop (nothing owns {})", kWatcher));
  return bus;
}

// The pictures go to the host as PNG files in a private folder; each picture has its own
// name, so a host that caches by name still sees every change.
class PictureFiles {
public:
  result<std::string> path_of(const Picture& picture) {
    std::lock_guard lock(m_lock);
    if (m_dir.empty()) {
      fs::path base = g_get_user_runtime_dir();
      fs::path dir = base / paths::kIdentifier / "tray";
      if (g_mkdir_with_parents(dir.c_str(), 0700) != 0)
        return fail(fill("couldn't make {}", dir.string()));
      m_dir = dir;
    }
    fs::path file = m_dir / (picture.name + ".png");
    if (!m_written.contains(picture.name)) {
      std::string_view bytes(reinterpret_cast<const char*>(picture.png.data()), picture.png.size());
      if (auto written = plugins::files::write_whole(file, bytes, 0600); !written)
        return fail(written.error());
      m_written.insert(picture.name);
    }
    return file.string();
  }

private:
  std::mutex m_lock;
  fs::path m_dir;
  std::set<std::string> m_written;
};

PictureFiles& picture_files() {
  static PictureFiles files;
  return files;
}

struct Activation {
  std::shared_ptr<const MenuHandler> handler;
  std::string id;
};

void free_activation_cb(gpointer data, GClosure*) {
  delete static_cast<Activation*>(data);
}

void activate_cb(GtkMenuItem*, gpointer data) noexcept {
  const auto* activation = static_cast<const Activation*>(data);
  try {
    if (*activation->handler)
      (*activation->handler)(activation->id);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Pellmora: the tray menu's %s failed: %s\n", activation->id.c_str(),
                 e.what());
  }
}

GtkWidget* make_menu(const Menu& menu, const std::shared_ptr<const MenuHandler>& handler) {
  GtkWidget* shell = gtk_menu_new();
  for (const MenuEntry& entry : menu) {
    GtkWidget* item = nullptr;
    switch (entry.kind) {
    case MenuEntry::Kind::Separator:
      item = gtk_separator_menu_item_new();
      break;
    case MenuEntry::Kind::Submenu:
      item = gtk_menu_item_new_with_label(entry.text.c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), make_menu(entry.children, handler));
      break;
    case MenuEntry::Kind::Item:
      item = gtk_menu_item_new_with_label(entry.text.c_str());
      g_signal_connect_data(item, "activate", G_CALLBACK(activate_cb),
                            new Activation{handler, entry.id}, free_activation_cb,
                            GConnectFlags(0));
      break;
    }
    gtk_widget_set_sensitive(item, entry.enabled);
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
  }
  gtk_widget_show_all(shell);
  return shell;
}

class AppIndicator final : public Indicator {
public:
  AppIndicator(const Api& api, layer::GObjectPtr<GDBusConnection> bus,
               layer::GObjectPtr<GObject> indicator, MenuHandler handler)
      : m_api(api), m_bus(std::move(bus)), m_indicator(std::move(indicator)),
        m_handler(std::make_shared<const MenuHandler>(std::move(handler))) {}

  ~AppIndicator() override {
    if (m_menu)
      gtk_widget_destroy(m_menu.get());
  }

  void show() { m_api.set_status(m_indicator.get(), kStatusActive); }

  result<void> set_picture(const Picture& picture) override {
    auto path = picture_files().path_of(picture);
    if (!path)
      return fail(path.error());
    m_api.set_icon_full(m_indicator.get(), path->c_str(), "Pellmora");
    return {};
  }

  result<void> set_tooltip(const std::string& text) override {
    // The app-indicator library has no tooltip of its own; status areas show the title.
    m_api.set_title(m_indicator.get(), text.c_str());
    return {};
  }

  result<void> set_menu(const Menu& menu) override {
    auto next = layer::ref(GTK_WIDGET(make_menu(menu, m_handler)));
    m_api.set_menu(m_indicator.get(), GTK_MENU(next.get()));
    // A menu belongs to its own popup window, so the old one goes only when destroyed.
    if (m_menu)
      gtk_widget_destroy(m_menu.get());
    m_menu = std::move(next);
    return {};
  }

private:
  const Api& m_api;
  layer::GObjectPtr<GDBusConnection> m_bus;
  layer::GObjectPtr<GObject> m_indicator;
  std::shared_ptr<const MenuHandler> m_handler;
  layer::GObjectPtr<GtkWidget> m_menu;
};

} // namespace

result<std::unique_ptr<Indicator>> app_indicator(IndicatorSpec spec) {
  const result<Api>& loaded = api();
  if (!loaded)
    return fail(loaded.error());
  auto bus = check_host();
  if (!bus)
    return fail(bus.error());
  auto icon = picture_files().path_of(spec.picture);
  if (!icon)
    return fail(fill("couldn't keep the tray picture: {}", icon.error()));

  auto handle =
      layer::adopt(loaded->create(spec.id.c_str(), icon->c_str(), kCategoryApplicationStatus));
  if (!handle)
    return fail("the app-indicator library couldn't make the tray icon");
  auto indicator = std::make_unique<AppIndicator>(*loaded, std::move(*bus), std::move(handle),
                                                  std::move(spec.on_menu));
  (void)indicator->set_tooltip(spec.tooltip);
  if (auto menu = indicator->set_menu(spec.menu); !menu)
    return fail(menu.error());
  indicator->show();
  return std::unique_ptr<Indicator>(std::move(indicator));
}

} // namespace pellmora::tray
