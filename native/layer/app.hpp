#pragma once
// The application: built once from a Builder (plugins, managed records, hooks, the
// command handler) and an application context, then run on the main thread until the
// program quits or its last window closes.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge.hpp"
#include "core/context.hpp"
#include "core/rendering.hpp"
#include "core/result.hpp"
#include "core/serve.hpp"
#include "managed.hpp"
#include "plugin.hpp"
#include "window.hpp"

namespace pellmora::layer {

enum class RunEvent { Exit };

enum class PermissionKind { Media, Geolocation, Notifications, PointerLock, Other };
struct PermissionRequest {
  PermissionKind kind = PermissionKind::Other;
  bool audio = false;   // Media: a microphone
  bool video = false;   // Media: a camera
  bool display = false; // Media: a screen or window capture
};
// Unanswered leaves the request to WebKit's own default.
enum class PermissionAnswer { Allow, Deny, Unanswered };

using SetupHook = std::function<result<void>(App&)>;
using WindowEventHook = std::function<void(Window&, WindowEvent&)>;
using RunEventHook = std::function<void(App&, RunEvent)>;
// Asked only for requests from the program's own pages; others stay unanswered.
using PermissionHook = std::function<PermissionAnswer(Window&, const PermissionRequest&)>;
// Answers a request path of the app:// scheme; by default serve(context, path).
using PageSource = std::function<std::optional<PageResponse>(std::string_view path)>;
// Opens an address with the desktop's default handler.
using UrlOpener = std::function<result<void>(const std::string& url)>;

class Builder {
public:
  Builder();
  Builder(Builder&&) noexcept;
  ~Builder();

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  // Registers a managed record; registering a type twice ends the process.
  template <class T, class... Args> Builder& manage(Args&&... args) {
    store().template manage<T>(std::forward<Args>(args)...);
    return *this;
  }
  // Runs once when the loop is ready; an error is fatal and named on standard error.
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventHook hook);
  Builder& on_permission(PermissionHook hook);
  Builder& invoke_handler(CommandHandler handler);
  // For tests: serve pages from elsewhere through the same scheme and headers.
  Builder& page_source(PageSource source);
  // For tests: observe addresses instead of opening them.
  Builder& url_opener(UrlOpener opener);
  // Keeps web storage (local storage, caches) in "webview" folders under these, made
  // with mode 0700. Without it web storage lasts only as long as the process.
  Builder& web_storage(std::filesystem::path data_dir, std::filesystem::path cache_dir);
  // Whether pages are drawn with accelerated compositing; without it WebKit decides.
  Builder& acceleration(rendering::Acceleration acceleration);

  // Initialises GTK and WebKit on the calling thread, which becomes the main thread.
  result<std::unique_ptr<App>> build(AppContext context);

private:
  ManagedStore& store();
  struct State;
  std::unique_ptr<State> m_state;
};

class App {
public:
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  const AppContext& context() const;

  template <class T, class... Args> T& manage(Args&&... args) {
    return store().template manage<T>(std::forward<Args>(args)...);
  }
  // The managed record of type T; a missing record ends the process.
  template <class T> T& state() const { return store().template state<T>(); }
  ManagedStore& store() const;

  // Runs the setup hook and then the event loop until exit() or the last window closes,
  // then the run-event callback with RunEvent::Exit. Returns the exit code.
  int run(RunEventHook on_event = {});
  // Ends the loop. Safe from any thread.
  void exit(int code = 0);

  // Main thread only. Pointers stay valid until the window is destroyed.
  Window* window(std::string_view label) const;
  std::vector<Window*> windows() const;
  result<Window*> build_window(WindowOptions options);
  result<std::vector<Monitor>> monitors() const;

  // Events to pages. Safe from any thread.
  void emit(const std::string& event, const nlohmann::json& payload);
  void emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload);

  // Opens an http, https, mailto or tel address with the desktop's default handler.
  result<void> open_external(const std::string& url);

  Plugin* plugin(std::string_view name) const;
  // Driven through WebDriver (WEBKIT_INSPECTOR_SERVER and PELLMORA_WEBDRIVER=1).
  bool automation() const;

  struct Impl;
  Impl& impl() const { return *m_impl; }

private:
  friend class Builder;
  explicit App(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> m_impl;
};

} // namespace pellmora::layer
