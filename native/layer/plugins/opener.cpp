/*
 * Opens links and shows files in their folder for pages. A link is checked and opened at once,
 * while showing a file is a chain of asynchronous steps: reveal asks the file manager over D-Bus,
 * and if that fails at any point the folder is opened with the default handler instead. A Waiting
 * object carries the caller's callback through the chain, owned by one step at a time.
 */
#include "layer/plugins/opener.hpp"

#include <gio/gio.h>

#include <memory>

#include "core/text.hpp"
#include "layer/app.hpp"
#include "layer/gobject.hpp"
#include "layer/page_script.hpp"
#include "layer/plugins/dbus.hpp"

namespace pellmora::plugins::opener {
namespace {

struct Waiting {
  Done done;
  std::string folder_uri; // opened when the file manager can't show the file
};

// Last step of the fallback. It takes back the object that open_folder released, so it is freed on
// both paths.
void launched_cb(GObject*, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Waiting> waiting(static_cast<Waiting*>(data));
  GError* raw = nullptr;
  bool ok = g_app_info_launch_default_for_uri_finish(res, &raw);
  layer::Error error(raw);
  if (!ok) {
    waiting->done(fail(fill("Couldn't open the folder: {}", error ? error->message : "")));
    return;
  }
  waiting->done({});
}

void open_folder(std::unique_ptr<Waiting> waiting) {
  // A copy, since the call below also gives `waiting` away.
  const std::string uri = waiting->folder_uri;
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, launched_cb,
                                          waiting.release());
}

void show_items_cb(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<Waiting> waiting(static_cast<Waiting*>(data));
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &raw);
  layer::Error error(raw);
  // Any error, including a timeout, leads to the folder being opened; the error itself isn't
  // reported.
  if (reply) {
    g_variant_unref(reply);
    waiting->done({});
    return;
  }
  open_folder(std::move(waiting));
}

} // namespace

void reveal(const std::filesystem::path& path, Done done, const std::string& bus_address) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling symlink can still be shown. The
  // path must be absolute because g_filename_to_uri takes no other.
  if (!path.is_absolute() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    done(fail("That file isn't there any more."));
    return;
  }
  layer::Chars file_uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  layer::Chars folder_uri(g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr));
  if (!file_uri || !folder_uri) {
    done(fail("That file isn't there any more."));
    return;
  }
  // `done` has moved into `waiting`, so from here on it has to be called through that.
  auto waiting = std::make_unique<Waiting>(Waiting{std::move(done), folder_uri.get()});
  auto bus = dbus::connect(bus_address);
  if (!bus) {
    open_folder(std::move(waiting));
    return;
  }
  // The "^as" format reads the array up to the null entry.
  const gchar* uris[] = {file_uri.get(), nullptr};
  // GLib holds its own reference to the connection during the call, so `bus` may go out of scope
  // here.
  g_dbus_connection_call(bus->get(), "org.freedesktop.FileManager1",
                         "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                         "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, show_items_cb, waiting.release());
}

namespace {

result<nlohmann::json> open_url(layer::App& app, const layer::Args& args) {
  auto url = args.string("url");
  if (!url)
    return fail(url.error());
  // An address that fails this test never reaches the desktop.
  if (!layer::is_external_link(*url))
    return fail("Pellmora only opens web, email and phone links.");
  if (auto opened = app.open_external(*url); !opened)
    return fail(fill("Couldn't open the link: {}", opened.error()));
  return nullptr;
}

} // namespace

bool OpenerPlugin::handle(layer::App& app, layer::Invocation&& call) {
  if (call.command == "open_url") {
    call.answer(open_url(app, call.args));
    return true;
  }
  if (call.command == "reveal_item_in_dir") {
    auto path = call.args.string("path");
    if (!path) {
      call.reject(path.error());
      return true;
    }
    // reveal may answer before it returns or much later, so the callback holds a copy of the
    // responder and nothing of `call`.
    reveal(
        *path,
        [responder = call.responder](result<> shown) {
          if (shown)
            responder.resolve(nullptr);
          else
            responder.reject(shown.error());
        },
        m_bus_address);
    return true;
  }
  return false;
}

} // namespace pellmora::plugins::opener
