#pragma once
// The application's internals, shared by app.cpp, window.cpp and scheme.cpp.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "gobject.hpp"

namespace pellmora::layer {

// Where channel messages and events for one window's page go. The window clears it when
// it goes, so late answers from tasks find nothing and do nothing.
struct PageLink {
  WebKitWebView* view = nullptr; // main thread only
  void evaluate(const std::string& script) const;
};

// What the builder gathers and the application then keeps.
struct AppParts {
  std::unique_ptr<ManagedStore> store = std::make_unique<ManagedStore>();
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupHook setup;
  WindowEventHook window_event;
  PermissionHook permission;
  CommandHandler handler;
  PageSource pages;
  UrlOpener opener;
  std::filesystem::path data_dir, cache_dir;
  std::optional<rendering::Acceleration> acceleration;
};

struct App::Impl : AppParts, std::enable_shared_from_this<App::Impl> {
  App* app = nullptr;
  AppContext context;

  std::string key; // the bridge key of this process's pages
  bool automation = false;
  GObjectPtr<WebKitWebContext> web_context;
  GObjectPtr<WebKitSettings> settings;             // throttled in the background
  GObjectPtr<WebKitSettings> unthrottled_settings; // runs at full speed while hidden
  GObjectPtr<GCancellable> cancellable;            // pending raw-body reads

  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows;
  GMainLoop* loop = nullptr;
  bool running = false;        // inside run()
  bool quit_requested = false; // exit() was called; the loop ends or never starts
  bool exiting = false;        // the exit steps are running
  int exit_code = 0;
  bool leaving = false; // quitting: waiting for the pages to go
  bool main_handed_out = false;
  unsigned automation_windows = 0;

  ~Impl();

  Window* find(WebKitWebView* view) const;
  // The label of the first declared window, "main".
  std::string main_label() const;
  // The page called through the script message handler.
  void on_message(Window& window, JSCValue* value, WebKitScriptMessageReply* reply);
  // Routes a call to a plugin or the program's handler; rejects what nobody handles.
  void dispatch(Invocation call);
  void on_window_destroyed(Window& window);
  void fire_window_event(Window& window, WindowEvent& event);
  void evaluate_in(const std::string& label, const std::string& script);
  // Ends the main loop once the pages have gone, so what they save on the way is kept.
  void quit(int code);

  // The app:// scheme: assets and raw-body calls.
  void handle_scheme(WebKitURISchemeRequest* request);
  void handle_raw_call(WebKitURISchemeRequest* request, const std::string& encoded_command);
};

result<Window*> build_window_impl(App& app, WindowOptions options);

// "window.__PELLMORA__._receive(<message>)", guarded for pages without the bridge.
std::string receive_script(const nlohmann::json& message);

} // namespace pellmora::layer
