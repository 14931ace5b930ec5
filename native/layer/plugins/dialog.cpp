/*
 * Shows GTK's native file chooser for a page and answers with the chosen path. The page's JSON
 * becomes an OpenRequest, which sets the mode, title and starting place. Showing the dialog
 * returns at once; the answer arrives through the "response" signal, whose handler frees both the
 * dialog and the heap-allocated callback holder. That handler therefore has to run once per
 * dialog.
 */
#include "layer/plugins/dialog.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "layer/app.hpp"
#include "layer/gobject.hpp"

namespace pellmora::plugins::dialog {
namespace {

struct Waiting {
  std::function<void(std::optional<std::string>)> done;
};

void response_cb(GtkNativeDialog* native, gint response, gpointer data) {
  std::unique_ptr<Waiting> waiting(static_cast<Waiting*>(data));
  std::optional<std::string> chosen;
  // Any other response, such as Cancel or closing the dialog, leaves `chosen` empty. The path is
  // copied into the optional before the temporary holding GTK's string goes away.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
      chosen = layer::Chars(name).get();
    }
  }
  // Disconnect first so the destroy below can't call back into freed data.
  g_signal_handlers_disconnect_by_data(native, data);
  g_object_unref(native);
  // Called last, when the dialog's reference is already dropped; `waiting` keeps the callback
  // alive until it returns.
  waiting->done(std::move(chosen));
}

} // namespace

// Null arguments give the defaults, and any other non-object is an error. Within an object, a key
// of the wrong type is ignored like a missing one, so {"directory": "yes"} still picks a file.
result<OpenRequest> open_request_from_json(const nlohmann::json& args) {
  OpenRequest request;
  if (args.is_null())
    return request;
  if (!args.is_object())
    return fail("The file dialog needs its options as an object.");
  if (auto it = args.find("directory"); it != args.end() && it->is_boolean())
    request.directory = *it;
  if (auto it = args.find("title"); it != args.end() && it->is_string())
    request.title = *it;
  // An empty path counts as none, so open() can use default_path without checking for that.
  if (auto it = args.find("defaultPath");
      it != args.end() && it->is_string() && !it->get<std::string>().empty())
    request.default_path = it->get<std::string>();
  return request;
}

void open(GtkWindow* parent, const OpenRequest& request,
          std::function<void(std::optional<std::string>)> done) {
  const auto action =
      request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = request.title;
  if (title.empty())
    title = request.directory ? "Choose a folder" : "Choose a file";
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), parent, action, request.directory ? "_Select" : "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (request.default_path) {
    const char* path = request.default_path->c_str();
    // An existing folder is opened, even when choosing folders, and an existing file is
    // preselected.
    if (g_file_test(path, G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path);
    } else if (g_file_test(path, G_FILE_TEST_EXISTS)) {
      gtk_file_chooser_set_filename(chooser, path);
    } else {
      // For a path that doesn't exist, its parent is tried: /a/b/new.txt starts in /a/b if that is
      // a folder. Only one level is tried; after that GTK picks the starting place.
      layer::Chars dir(g_path_get_dirname(path));
      if (g_file_test(dir.get(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(chooser, dir.get());
    }
  }
  // Connected before the dialog is shown so that no response can be missed. The holder belongs to
  // response_cb from here.
  g_signal_connect(native, "response", G_CALLBACK(response_cb), new Waiting{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

bool DialogPlugin::handle(layer::App& app, layer::Invocation&& call) {
  if (call.command != "open")
    return false;
  auto request = open_request_from_json(call.args.json());
  if (!request) {
    call.reject(request.error());
    return true;
  }
  // The calling window may be gone by now; the dialog then opens without a parent.
  layer::Window* window = app.window(call.window);
  open(window ? window->gtk_window() : nullptr, *request,
       [responder = call.responder](std::optional<std::string> chosen) {
         if (chosen)
           responder.resolve(*chosen);
         else
           responder.resolve(nullptr);
       });
  return true;
}

} // namespace pellmora::plugins::dialog
