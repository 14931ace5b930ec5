/*
 * Builds and runs a GTK and WebKit application whose pages call native code. `Builder` collects
 * the parts, and `build` moves them into a shared `App::Impl`, sets up the web context and starts
 * the plugins; `App::run` then turns the main loop and tears things down in order. A page's
 * message enters at `on_message`, which checks it and hands commands to `dispatch`; the answer
 * travels back as a JSON envelope through `PageReply`. Events, quitting and replies asked for on
 * other threads are moved to the main thread, and events and quitting hold `Impl` weakly, so they
 * do nothing once it has gone.
 */
#include "app.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app_impl.hpp"
#include "bridge_internal.hpp"
#include "core/text.hpp"
#include "page_script.hpp"
#include "runtime.hpp"

namespace pellmora::layer {
namespace fs = std::filesystem;
namespace {

constexpr const char* kUnreadable = "The app couldn't read this call.";
constexpr const char* kRefused = "This page can't call the app.";
// The browser name a WebDriver client asks for.
constexpr const char* kAutomationName = "pellmora";
// How long quitting waits for the pages to go before it ends anyway.
constexpr guint kLeaveLimitMs = 2000;

// Answers one page call on the main thread; the reply and the JS context are released
// there too, whichever thread lets go of them last. The answer is made in the context of the
// message it answers: a value from a context of our own corrupts WebKit's allocator once
// answers pass a few hundred characters.
class PageReply {
public:
  // Takes a reference to each object, since the answer may come long after the message callback
  // has returned.
  PageReply(WebKitScriptMessageReply* reply, JSCContext* js)
      : m_reply(webkit_script_message_reply_ref(reply)), m_js(JSC_CONTEXT(g_object_ref(js))) {}
  // A copy would release the same two references a second time.
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;
  ~PageReply() {
    // Captures the raw pointers rather than `this`, because a posted release runs after this
    // object is gone.
    auto release = [reply = m_reply, js = m_js] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    };
    if (on_main_thread()) {
      release();
    } else {
      post(release);
    }
  }
  // Must run on the main thread; callers get there through `on_main` or are already inside the
  // message callback.
  void answer(const std::string& envelope) const {
    auto value = adopt(jsc_value_new_string(m_js, envelope.c_str()));
    webkit_script_message_reply_return_value(m_reply, value.get());
  }

private:
  WebKitScriptMessageReply* m_reply;
  JSCContext* m_js;
};

// A success looks like {"ok":true,"v":payload,"n":0}; a failure carries its payload under "e"
// instead of "v". `sent` goes out unchanged as "n".
std::string envelope(bool ok, nlohmann::ordered_json payload, std::uint64_t sent) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["ok"] = ok;
  out[ok ? "v" : "e"] = std::move(payload);
  out["n"] = sent;
  return dump_json(out);
}

// Runs `fn` now when on the main thread, else posts it there.
void on_main(std::function<void()> fn) {
  // On the main thread `fn` has finished by the time this returns; from another thread it may not
  // even have started.
  if (on_main_thread()) {
    fn();
  } else {
    post(std::move(fn));
  }
}

// The pointer refers into `object`, so it lasts only as long as that JSON value stays unchanged. A
// missing key and a value of another type both give null.
const std::string* string_at(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Creates every missing level with mode 0700 and makes the last one private.
result<void> make_private_dir(const fs::path& dir) {
  // Builds the path up level by level: "/a/b" tries "/", "/a" and "/a/b". Levels that exist are
  // accepted and keep their mode; only the last one is changed by the chmod below.
  fs::path built;
  for (const auto& part : dir) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
      return fail(fill("Couldn't make {}: {}", built.string(), std::strerror(errno)));
    }
  }
  if (::chmod(dir.c_str(), 0700) != 0) {
    return fail(fill("Couldn't protect {}: {}", dir.string(), std::strerror(errno)));
  }
  return {};
}

GObjectPtr<WebKitWebsiteDataManager> make_data_manager(const fs::path& data,
                                                       const fs::path& cache) {
  // Storage is kept only when both directories are given and can be made. Otherwise the manager is
  // ephemeral, and what pages store is gone when the program ends.
  if (!data.empty() && !cache.empty()) {
    auto data_dir = data / "webview";
    auto cache_dir = cache / "webview";
    auto made = make_private_dir(data_dir);
    // Runs only if the data directory worked, so `made` holds the first failure for the message
    // below.
    if (made)
      made = make_private_dir(cache_dir);
    if (made) {
      return adopt(WEBKIT_WEBSITE_DATA_MANAGER(
          g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(),
                       "base-cache-directory", cache_dir.c_str(), nullptr)));
    }
    std::fprintf(stderr, "Pellmora: web storage won't be kept: %s\n", made.error().c_str());
  }
  return adopt(webkit_website_data_manager_new_ephemeral());
}

// Features are looked up by name at run time, so an identifier this WebKit doesn't know changes
// nothing and reports nothing.
void set_feature(WebKitSettings* settings, const char* identifier, bool on) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::strcmp(webkit_feature_get_identifier(feature), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, on ? TRUE : FALSE);
    }
  }
  // The list owns its features, so it may be released only after the loop has finished with them.
  webkit_feature_list_unref(features);
}

GObjectPtr<WebKitSettings> make_settings(bool throttled, bool automation,
                                         std::optional<rendering::Acceleration> acceleration) {
  auto settings = adopt(webkit_settings_new());
  // With no choice given, WebKit's default policy stays in force.
  if (acceleration) {
    webkit_settings_set_hardware_acceleration_policy(
        settings.get(), *acceleration == rendering::Acceleration::Always
                            ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                            : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
  webkit_settings_set_enable_media_stream(settings.get(), TRUE);
  // Lets a hidden window's page keep its timers and its process running as if it were visible.
  if (!throttled) {
    set_feature(settings.get(), "HiddenPageDOMTimerThrottling", false);
    set_feature(settings.get(), "PageVisibilityBasedProcessSuppression", false);
  }
  // An automated run records from WebKit's made-up camera and microphone, so tests of clips
  // don't depend on the machine's devices.
  if (automation)
    set_feature(settings.get(), "MockCaptureDevices", true);
  return settings;
}

// The scheme outlives nothing: requests after the application has gone find it expired.
void scheme_cb(WebKitURISchemeRequest* request, gpointer data) noexcept {
  // The lock holds `Impl` for the whole request, so it can't vanish halfway through. Exceptions
  // are turned into a failed request here because they mustn't leave a callback that C code
  // called.
  auto impl = static_cast<std::weak_ptr<App::Impl>*>(data)->lock();
  try {
    if (!impl)
      throw std::runtime_error("the application has ended");
    impl->handle_scheme(request);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Pellmora: couldn't answer %s: %s\n",
                 webkit_uri_scheme_request_get_uri(request), e.what());
    Error error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what()));
    webkit_uri_scheme_request_finish_error(request, error.get());
  }
}

// Frees the heap-allocated weak pointer that `build` hands over when it registers the scheme.
void delete_weak_impl_cb(gpointer data) {
  delete static_cast<std::weak_ptr<App::Impl>*>(data);
}

// Gives WebDriver the view for a new browsing context. The main window is handed out once; later
// requests, or a first one when no main window exists, get a freshly built window. Null tells
// WebKit that none could be opened.
WebKitWebView* automation_view_cb(WebKitAutomationSession*, gpointer data) noexcept {
  auto& impl = *static_cast<App::Impl*>(data);
  try {
    const auto& declared = impl.context.config.windows;
    const std::string main_label = impl.main_label();
    // The session's first browsing context is the program's main window.
    if (!impl.main_handed_out) {
      if (Window* main = impl.app->window(main_label)) {
        impl.main_handed_out = true;
        main->show();
        return main->web_view();
      }
    }
    // Copies the first declared window's options so an automation window resembles the main one.
    WindowOptions options =
        declared.empty() ? WindowOptions{} : WindowOptions::from(declared.front());
    // Windows are stored by label, so each needs its own: "automation-1", then "automation-2".
    options.label = fill("automation-{}", ++impl.automation_windows);
    if (options.url.empty())
      options.url = page_url("index.html");
    auto built = impl.app->build_window(std::move(options));
    if (built)
      return (*built)->web_view();
    std::fprintf(stderr, "Pellmora: couldn't open a window for WebDriver: %s\n",
                 built.error().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Pellmora: couldn't open a window for WebDriver: %s\n", e.what());
  }
  return nullptr;
}

void automation_started_cb(WebKitWebContext*, WebKitAutomationSession* session,
                           gpointer data) noexcept {
  auto& impl = *static_cast<App::Impl*>(data);
  Unique<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), kAutomationName);
  unsigned major = 0, minor = 0, micro = 0;
  // Parts that can't be read stay zero: "2.1" gives 2, 1 and 0.
  std::sscanf(impl.context.config.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info.get(), major, minor, micro);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view_cb), data);
}

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

} // namespace

// Builder

struct Builder::State : AppParts {};

Builder::Builder() : m_state(std::make_unique<State>()) {}
// `State` is defined only in this file, so the move constructor and destructor have to be
// defaulted here rather than in the header.
Builder::Builder(Builder&&) noexcept = default;
Builder::~Builder() = default;

ManagedStore& Builder::store() {
  return *m_state->store;
}

// Plugins add up, and their order counts: they are initialised, searched by name and told of the
// exit in the order they were added.
Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  m_state->plugins.push_back(std::move(plugin));
  return *this;
}
// Unlike `plugin`, this setter and the ones after it hold a single value, so a second call
// replaces the first.
Builder& Builder::setup(SetupHook hook) {
  m_state->setup = std::move(hook);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHook hook) {
  m_state->window_event = std::move(hook);
  return *this;
}
Builder& Builder::on_permission(PermissionHook hook) {
  m_state->permission = std::move(hook);
  return *this;
}
Builder& Builder::invoke_handler(CommandHandler handler) {
  m_state->handler = std::move(handler);
  return *this;
}
Builder& Builder::page_source(PageSource source) {
  m_state->pages = std::move(source);
  return *this;
}
Builder& Builder::url_opener(UrlOpener opener) {
  m_state->opener = std::move(opener);
  return *this;
}

Builder& Builder::acceleration(rendering::Acceleration acceleration) {
  m_state->acceleration = acceleration;
  return *this;
}

// Both paths have to be non-empty for storage to be kept. The web view's files go into a "webview"
// folder under each.
Builder& Builder::web_storage(std::filesystem::path data_dir, std::filesystem::path cache_dir) {
  m_state->data_dir = std::move(data_dir);
  m_state->cache_dir = std::move(cache_dir);
  return *this;
}

result<std::unique_ptr<App>> Builder::build(AppContext context) {
  // Whichever thread calls `build` counts as the main thread from here on, so `run` has to be
  // called on the same one.
  mark_main_thread();
  // Without a display this returns an error, and the builder still holds its parts because nothing
  // has been moved yet.
  if (!gtk_init_check(nullptr, nullptr))
    return fail("There's no display to show windows on.");

  // Shared so that callbacks and posted work can hold weak pointers to it and notice when the
  // application has gone.
  auto impl = std::make_shared<App::Impl>();
  impl->context = std::move(context);
  // `State` and `Impl` both derive from `AppParts`, so this moves just the collected parts. The
  // reset after it leaves the builder empty.
  static_cast<AppParts&>(*impl) = std::move(*m_state);
  *m_state = State();
  try {
    // Made anew for each application; `on_message` refuses page messages that don't carry it.
    impl->key = random_key();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  // WebKit opens a local inspector port for automation, so it takes both the driver's
  // variable and the program's own opt-in.
  const char* inspector = std::getenv("WEBKIT_INSPECTOR_SERVER");
  impl->automation = inspector && *inspector && env_is("PELLMORA_WEBDRIVER", "1");

  auto manager = make_data_manager(impl->data_dir, impl->cache_dir);
  impl->web_context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  WebKitWebContext* web = impl->web_context.get();
  // The callback data is weak because `Impl` owns the web context: a strong pointer held by the
  // context would keep both alive forever.
  webkit_web_context_register_uri_scheme(web, kScheme, scheme_cb,
                                         new std::weak_ptr<App::Impl>(impl), delete_weak_impl_cb);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  if (impl->automation) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    // Passes a raw `Impl` pointer, which is why the destructor of `Impl` disconnects handlers by
    // that same pointer.
    g_signal_connect(web, "automation-started", G_CALLBACK(automation_started_cb), impl.get());
  }
  // Throttling belongs to the settings object, so two are kept: one with it and one without.
  impl->settings = make_settings(true, impl->automation, impl->acceleration);
  impl->unthrottled_settings = make_settings(false, impl->automation, impl->acceleration);
  impl->cancellable = adopt(g_cancellable_new());

  // Has to exist before the plugins start, since each is given the `App` and may look things up
  // through `impl->app`.
  std::unique_ptr<App> app(new App(impl));
  impl->app = app.get();
  for (auto& plugin : impl->plugins) {
    result<void> started;
    try {
      started = plugin->initialize(*app);
    } catch (const std::exception& e) {
      started = fail(e.what());
    }
    if (!started) {
      // The first failure ends the build: later plugins aren't started, and the `App` made above
      // is destroyed on return.
      return fail(fill("the {} plugin couldn't start: {}", plugin->name(), started.error()));
    }
  }
  return app;
}

// App

App::App(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

App::~App() {
  // The map is emptied before any window is destroyed, so `on_window_destroyed` finds nothing to
  // erase or delete if a window reports its own end meanwhile. `app` is cleared last, when the
  // windows are gone.
  auto remaining = std::move(m_impl->windows);
  m_impl->windows.clear();
  remaining.clear();
  m_impl->app = nullptr;
}

App::Impl::~Impl() {
  // The web context may outlive this object if something else holds a reference, so its handlers
  // must stop pointing here.
  if (web_context)
    g_signal_handlers_disconnect_by_data(web_context.get(), this);
  if (cancellable)
    g_cancellable_cancel(cancellable.get());
  if (loop)
    g_main_loop_unref(loop);
}

const AppContext& App::context() const {
  return m_impl->context;
}
ManagedStore& App::store() const {
  return *m_impl->store;
}
bool App::automation() const {
  return m_impl->automation;
}

Plugin* App::plugin(std::string_view name) const {
  for (const auto& p : m_impl->plugins) {
    if (p->name() == name)
      return p.get();
  }
  return nullptr;
}

// The pointer is borrowed: it becomes invalid once the window is destroyed, so look it up again
// rather than keep it.
Window* App::window(std::string_view label) const {
  auto it = m_impl->windows.find(label);
  return it == m_impl->windows.end() ? nullptr : it->second.get();
}

std::vector<Window*> App::windows() const {
  std::vector<Window*> out;
  for (const auto& [label, w] : m_impl->windows)
    out.push_back(w.get());
  return out;
}

result<Window*> App::build_window(WindowOptions options) {
  return build_window_impl(*this, std::move(options));
}

result<std::vector<Monitor>> App::monitors() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display)
    return fail("There's no display.");
  std::vector<Monitor> out;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (!monitor)
      continue;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    // GDK gives positions and sizes in logical pixels; multiplying turns them into device pixels.
    // An area 1920 wide at scale 2 is reported as 3840.
    out.push_back(Monitor{model ? model : "",
                          {area.x * scale, area.y * scale},
                          {area.width * scale, area.height * scale},
                          static_cast<double>(scale)});
  }
  return out;
}

void App::emit(const std::string& event, const nlohmann::json& payload) {
  // An empty label stands for every window; `evaluate_in` makes that distinction.
  emit_to("", event, payload);
}

void App::emit_to(const std::string& label, const std::string& event,
                  const nlohmann::json& payload) {
  // The script is built on the caller's thread, so `payload` needn't outlive this call even when
  // the rest is posted.
  std::string script = receive_script({{"e", event}, {"d", payload}});
  std::weak_ptr<Impl> weak = m_impl;
  on_main([weak, label, script = std::move(script)] {
    if (auto impl = weak.lock())
      impl->evaluate_in(label, script);
  });
}

result<void> App::open_external(const std::string& url) {
  // Checked before the custom opener is consulted, so the limit on kinds of address holds for that
  // as well.
  if (!is_external_link(url)) {
    return fail(fill("Only web, e-mail and phone addresses open outside the app, not {}.", url));
  }
  if (m_impl->opener)
    return m_impl->opener(url);
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
    Error error(raw);
    return fail(error ? error->message : "no program opens it");
  }
  return {};
}

// Can be called from any thread. On the main thread `quit` runs before this returns, including its
// wait for the pages to leave.
void App::exit(int code) {
  std::weak_ptr<Impl> weak = m_impl;
  on_main([weak, code] {
    if (auto impl = weak.lock())
      impl->quit(code);
  });
}

int App::run(RunEventHook on_event) {
  auto& impl = *m_impl;
  if (!impl.loop)
    impl.loop = g_main_loop_new(nullptr, FALSE);
  impl.running = true;
  // Posted rather than called, so the setup hook runs inside the turning loop.
  post([this] {
    auto& impl = *m_impl;
    if (impl.setup) {
      result<void> done;
      try {
        done = impl.setup(*this);
      } catch (const std::exception& e) {
        done = fail(e.what());
      }
      if (!done) {
        std::fprintf(stderr, "Pellmora: error while running the setup hook: %s\n",
                     done.error().c_str());
        // Ends the process on the spot: neither the exit hook nor the plugins' exit steps run.
        std::exit(1);
      }
    }
    // WebDriver drives the main window, so an automated start keeps it shown.
    if (impl.automation) {
      if (Window* main = window(impl.main_label()))
        main->show();
    }
  });
  // A quit asked for before the loop existed left only this flag and the exit code, so the loop is
  // skipped and the exit steps follow directly.
  if (!impl.quit_requested)
    g_main_loop_run(impl.loop);
  impl.quit_requested = false;
  impl.running = false;
  // Keeps `on_window_destroyed` from calling `quit` again when the last window goes during the
  // teardown below.
  impl.exiting = true;
  // The hook goes first, then the plugins, and the windows last, so the first two can still reach
  // the windows. Each step catches its own exceptions so that one failure doesn't stop the rest.
  if (on_event) {
    try {
      on_event(*this, RunEvent::Exit);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Pellmora: the exit steps failed: %s\n", e.what());
    }
  }
  for (auto& plugin : impl.plugins) {
    try {
      plugin->on_exit(*this);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Pellmora: the %s plugin failed on exit: %s\n", plugin->name().c_str(),
                   e.what());
    }
  }
  // Emptied before destruction for the same reason as in the destructor of `App`.
  auto remaining = std::move(impl.windows);
  impl.windows.clear();
  remaining.clear();
  impl.exiting = false;
  return impl.exit_code;
}

// Impl

std::string App::Impl::main_label() const {
  const auto& declared = context.config.windows;
  return declared.empty() ? "main" : declared.front().label;
}

Window* App::Impl::find(WebKitWebView* view) const {
  for (const auto& [label, w] : windows) {
    if (w->web_view() == view)
      return w.get();
  }
  return nullptr;
}

void App::Impl::quit(int code) {
  // A window destroyed while the pages go asks again; the first code stands.
  if (leaving)
    return;
  // With no loop running, recording the request is all that happens; `run` picks it up when it
  // starts.
  exit_code = code;
  quit_requested = true;
  if (!loop || !g_main_loop_is_running(loop))
    return;
  // Pages save what they hold (drafts, for one) as they go away; ending the loop at once
  // would lose that. The windows vanish now and the pages get a bounded time to go. The wait
  // is here, not in the loop: a WebDriver session kills the program as soon as closing its
  // window has returned.
  leaving = true;
  // Starts all pages leaving before waiting for any, so they share one time limit instead of
  // adding theirs up.
  for (const auto& [label, w] : windows) {
    w->hide();
    w->leave_page();
  }
  // A window destroyed during the wait drops out of the map and no longer counts; an empty map
  // means all have left.
  auto all_left = [this] {
    for (const auto& [label, w] : windows) {
      if (!w->page_left())
        return false;
    }
    return true;
  };
  // The clock is in microseconds: 2000 ms times 1000 is 2,000,000.
  const gint64 deadline = g_get_monotonic_time() + gint64{kLeaveLimitMs} * 1000;
  // Wakes the wait below when the time is up, whatever else happens.
  const guint wake = g_timeout_add(
      kLeaveLimitMs, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
  // Each turn blocks until something happens, while other events go on being handled. Without the
  // timer above, a silent page could hold this past the deadline.
  while (!all_left() && g_get_monotonic_time() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  // Past the deadline the timer may have fired and removed itself, and removing a source twice
  // makes GLib complain.
  if (g_get_monotonic_time() < deadline)
    g_source_remove(wake);
  leaving = false;
  // Asked again because a handler run during the wait may already have stopped the loop.
  if (g_main_loop_is_running(loop))
    g_main_loop_quit(loop);
}

void App::Impl::fire_window_event(Window& window, WindowEvent& event) {
  if (window_event)
    window_event(window, event);
}

void App::Impl::on_window_destroyed(Window& window) {
  auto it = windows.find(window.label());
  // Skips windows already taken out of the map, and a newer window that happens to carry the same
  // label.
  if (it == windows.end() || it->second.get() != &window)
    return;
  // Releasing before erasing keeps the object alive: its own destroy handling is still under way,
  // and the hook below needs it. The label is free again by the time the hook runs.
  Window* owned = it->second.release();
  windows.erase(it);
  WindowEvent event(WindowEventKind::Destroyed);
  fire_window_event(*owned, event);
  // Deleted once GTK has finished destroying it.
  post([owned] { delete owned; });
  // Closing the last window ends the program with code 0, but not before `run` has started or
  // while it is tearing down.
  if (windows.empty() && running && !exiting)
    quit(0);
}

// An empty label reaches every window; a label nobody has is silently ignored.
void App::Impl::evaluate_in(const std::string& label, const std::string& script) {
  if (label.empty()) {
    for (const auto& [l, w] : windows)
      w->evaluate(script);
  } else if (auto it = windows.find(label); it != windows.end()) {
    it->second->evaluate(script);
  }
}

void App::Impl::dispatch(Invocation call) {
  // Copies taken up front, because `call` is moved into the handler while a rejection may still be
  // needed afterwards.
  const Responder keep = call.responder;
  const std::string command = call.command;
  bool handled = false;
  try {
    if (command.starts_with("plugin:")) {
      // For "plugin:store|get" the bar is at 12, so the name is the 5 characters from 7, "store",
      // and the command becomes "get". Without a bar or a matching plugin, the call ends as not
      // found.
      const auto bar = command.find('|');
      Plugin* target = bar == std::string::npos ? nullptr : app->plugin(command.substr(7, bar - 7));
      if (target) {
        call.command = command.substr(bar + 1);
        // Rebuilt so that the arguments carry the shortened command name too.
        call.args = Args(call.command, call.args.json(), keep);
        handled = target->handle(*app, std::move(call));
      }
    } else if (handler) {
      handled = handler(std::move(call));
    }
  } catch (const std::exception& e) {
    keep.reject(fill("The command {} failed: {}", command, e.what()));
    return;
  }
  // False means nobody knew the command. True means the handler has taken over answering, which
  // may happen later.
  if (!handled)
    keep.reject(not_found_error(command));
}

void App::Impl::on_message(Window& window, JSCValue* value, WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, kUnreadable);
    return;
  }
  Chars text(jsc_value_to_string(value));
  // With exceptions turned off, bad JSON gives a discarded value, which isn't an object and so
  // fails the next check.
  auto message = nlohmann::json::parse(text.get(), nullptr, false);
  if (!message.is_object()) {
    webkit_script_message_reply_return_error_message(reply, kUnreadable);
    return;
  }
  // Only the handler's own world can post here, and only its script knows the key: it is
  // injected into the top frame of the program's pages alone.
  const std::string* given = string_at(message, "k");
  if (!given || !same_key(*given, key) || !window.shows_own_page()) {
    webkit_script_message_reply_return_error_message(reply, kRefused);
    return;
  }
  const std::string* type = string_at(message, "t");
  JSCContext* js = jsc_value_get_context(value);
  // For answers given before this function returns. It captures by reference, so it mustn't be
  // stored.
  auto answer_now = [&](bool ok, nlohmann::json payload) {
    PageReply(reply, js).answer(envelope(ok, std::move(payload), 0));
  };
  if (type && *type == "emit") {
    const std::string* label = string_at(message, "label");
    const std::string* event = string_at(message, "event");
    if (!label || !event)
      return answer_now(false, "An event needs a window label and a name.");
    // A missing payload is sent as null.
    app->emit_to(*label, *event, message.value("payload", nlohmann::json()));
    return answer_now(true, nullptr);
  }
  if (type && *type == "open") {
    const std::string* url = string_at(message, "url");
    if (!url)
      return answer_now(false, "There's no address to open.");
    if (auto opened = app->open_external(*url); !opened) {
      std::fprintf(stderr, "Pellmora: couldn't open %s: %s\n", url->c_str(),
                   opened.error().c_str());
      return answer_now(false, opened.error());
    }
    return answer_now(true, nullptr);
  }
  const std::string* command = string_at(message, "cmd");
  if (!type || *type != "invoke" || !command) {
    webkit_script_message_reply_return_error_message(reply, kUnreadable);
    return;
  }

  // Shared because `deliver` has to be copyable and `PageReply` isn't; the last copy to go
  // releases the WebKit objects.
  auto page_reply = std::make_shared<PageReply>(reply, js);
  auto call = std::make_shared<detail::CallState>();
  call->command = *command;
  call->deliver = [page_reply](bool ok, nlohmann::ordered_json payload, std::uint64_t sent) {
    // The envelope is turned into text on the answering thread, so only a string crosses to the
    // main one.
    on_main(
        [page_reply, text = envelope(ok, std::move(payload), sent)] { page_reply->answer(text); });
  };
  const std::string* page = string_at(message, "p");
  // Sends a channel message to the page, echoing the "p" and "c" it gave with the call. The link
  // is weak, so messages for a window that has gone are dropped.
  call->on_message =
      [link = std::weak_ptr<PageLink>(window.link()), page = page ? *page : std::string(),
       id = message.value("c", 0ull)](std::uint64_t channel, const nlohmann::json& m) {
        auto script = receive_script({{"p", page}, {"c", id}, {"h", channel}, {"m", m}});
        on_main([link, script = std::move(script)] {
          if (auto l = link.lock())
            l->evaluate(script);
        });
      };
  Responder responder(call);
  // Lets go of the local pointer, as `responder` now holds the state; clearing `responder` further
  // down does the same. After that, the state lives only through the invocation and copies made
  // from it.
  call.reset();
  Invocation invocation;
  invocation.command = *command;
  // A call without "args" gets an empty object.
  invocation.args = Args(*command, message.value("args", nlohmann::json::object()), responder);
  invocation.window = window.label();
  invocation.responder = responder;
  responder = Responder();
  dispatch(std::move(invocation));
}

} // namespace pellmora::layer
