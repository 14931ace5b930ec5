/*
 * Runs one application for a whole suite and puts its state back before each test. The suite setup
 * points the environment at a temporary folder and builds the application; each test's setup then
 * destroys leftover windows, resets the tray records, hooks the event sink and the hide scheduler,
 * and opens "main". Events, command names and delayed hides collect in static lists that share one
 * lock. Teardown of the suite undoes this in an order where nothing outlives what it uses.
 */
#include "tray_app_fixture.hpp"

#include <stdlib.h>

#include <optional>
#include <utility>

#include "core/assets.hpp"
#include "core/context.hpp"
#include "keep_awake/keep_awake.hpp"
#include "layer/page_script.hpp"
#include "layer_fixture.hpp"
#include "shell/events.hpp"
#include "tray/tray.hpp"
#include "tray/tray_panel.hpp"
#include "tray/tray_state.hpp"

namespace pellmora::testing {

using nlohmann::json;

std::unique_ptr<layer::App> TrayApp::s_app;
std::unique_ptr<TempDir> TrayApp::s_dir;
std::mutex TrayApp::s_lock;
std::vector<SentEvent> TrayApp::s_sent;
std::vector<std::string> TrayApp::s_invoked;
// Hides handed to the scheduler hook wait here until a test runs them, so no test depends on the
// real delay.
std::vector<std::function<void()>> TrayApp::s_hides;
// Friday 2024-05-31 12:00:00 UTC.
std::atomic<int64_t> TrayApp::s_now{1717156800000};

namespace {

// The variables the suite sets, with their values from before.
std::vector<std::pair<std::string, std::optional<std::string>>> g_saved_env;

void set_env(const char* name, const std::string& value) {
  const char* old = ::getenv(name);
  // The old value is copied before setenv, which may invalidate the pointer from getenv. nullopt
  // marks a variable that was unset, as opposed to one set to an empty string.
  g_saved_env.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  ::setenv(name, value.c_str(), 1);
}

void restore_env() {
  // Newest first, so a name set twice ends at its first value: x changed to y and then z saves x,
  // y, and restoring y, then x leaves x.
  for (auto it = g_saved_env.rbegin(); it != g_saved_env.rend(); ++it) {
    if (it->second)
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      ::unsetenv(it->first.c_str());
  }
  g_saved_env.clear();
}

} // namespace

void TrayApp::SetUpTestSuite() {
  s_dir = std::make_unique<TempDir>();
  set_env("XDG_CONFIG_HOME", (s_dir->path() / "config").string());
  // The web process can't reach a private cache folder; keep mesa from trying.
  set_env("MESA_SHADER_CACHE_DISABLE", "true");

  layer::Builder builder;
  keep_awake::Options options;
  options.now = [] { return s_now.load(); };
  options.power_root = s_dir->path() / "power";
  // Keep-awake entries take a hold: never the real systemd-inhibit.
  options.inhibitor = std::string(PELLMORA_FAKES_DIR) + "/systemd-inhibit";
  builder.manage<tray::TrayState>().manage<keep_awake::KeepAwake>(std::move(options));
  builder
      .invoke_handler([](layer::Invocation&& call) {
        {
          // Released before the call is resolved: the event sink takes the same lock, and
          // std::mutex is not recursive.
          std::lock_guard lock(s_lock);
          s_invoked.push_back(call.command);
        }
        if (call.command == "tray_state") {
          call.resolve(tray::merged(s_app->store()));
        } else {
          call.resolve(nullptr);
        }
        return true;
      })
      .web_storage(s_dir->path() / "data", s_dir->path() / "cache");
  auto built = builder.build(build_context(embedded_assets()));
  // A failed assertion only leaves this function; s_app then stays null and the check at the start
  // of SetUp fails each test.
  ASSERT_TRUE(built.has_value()) << built.error();
  s_app = std::move(*built);
}

void TrayApp::TearDownTestSuite() {
  // The hooks go first because the sink uses s_app. The loop then gets 50 ms for late work while
  // the folder still exists.
  events::set_sink({});
  tray::set_later({});
  s_app.reset();
  run_until([] { return false; }, std::chrono::milliseconds(50));
  s_dir.reset();
  restore_env();
}

void TrayApp::SetUp() {
  ASSERT_TRUE(s_app);
  for (auto* w : s_app->windows())
    w->destroy();
  ASSERT_TRUE(run_until([] { return s_app->windows().empty(); }));
  {
    std::lock_guard lock(s_lock);
    s_sent.clear();
    s_invoked.clear();
    s_hides.clear();
  }
  // The application outlives a test, so tray records changed by the last one would carry over.
  auto& tray = s_app->state<tray::TrayState>();
  tray.hiding.store(false);
  {
    std::lock_guard lock(tray.panel_height_lock);
    tray.panel_height = 560;
  }
  {
    std::lock_guard lock(tray.snapshot_lock);
    tray.snapshot = {{"connection", "connecting"}, {"signedIn", false}};
  }
  {
    std::lock_guard lock(tray.local_lock);
    tray.local = nullptr;
  }
  // Records the event before passing it on, so a test can see it even if no page listens. An empty
  // label means all windows.
  events::set_sink([](const std::string& label, const std::string& event, const json& payload) {
    {
      std::lock_guard lock(s_lock);
      s_sent.push_back({label, event, payload});
    }
    if (label.empty())
      s_app->emit(event, payload);
    else
      s_app->emit_to(label, event, payload);
  });
  tray::set_later([](std::chrono::milliseconds delay, std::function<void()> fn) {
    EXPECT_EQ(delay, tray::kHideDelay);
    std::lock_guard lock(s_lock);
    s_hides.push_back(std::move(fn));
  });

  layer::WindowOptions main;
  main.label = "main";
  main.url = layer::page_url("tray.html");
  main.title = "main";
  main.size = layer::LogicalSize{640, 480};
  auto built = s_app->build_window(std::move(main));
  ASSERT_TRUE(built.has_value()) << built.error();
  ASSERT_NE(wait_for_page(*built), nullptr);
}

void TrayApp::TearDown() {
  tray::testing::uninstall();
}

std::vector<SentEvent> TrayApp::sent(const std::string& event) {
  std::lock_guard lock(s_lock);
  std::vector<SentEvent> out;
  for (const auto& e : s_sent)
    if (event.empty() || e.event == event)
      out.push_back(e);
  return out;
}

std::vector<std::string> TrayApp::invoked() {
  std::lock_guard lock(s_lock);
  return s_invoked;
}

// The __got check keeps a second call on the same page from adding listeners again, which would
// record each event twice. Events sent before this returns may be missed.
layer::Window* TrayApp::wait_for_page(layer::Window* window) {
  const bool ready = run_until([&] {
    auto listening = run_js(window->web_view(), R"(
      if (document.readyState !== 'complete' || typeof window.__PELLMORA__ !== 'object')
        return false;
      if (!window.__got) {
        window.__got = [];
        for (const name of ['tray:state', 'tray:refresh', 'tray:leave', 'tray:navigate',
                            'tray:gateway'])
          window.__PELLMORA__.listen(name, (e) => window.__got.push(e));
      }
      return true;)");
    return listening && *listening == true;
  });
  EXPECT_TRUE(ready) << "the page in " << window->label() << " didn't load";
  return ready ? window : nullptr;
}

json TrayApp::received(layer::Window* window) {
  auto got = run_js(window->web_view(), "return window.__got || []");
  EXPECT_TRUE(got.has_value()) << (got ? "" : got.error());
  return got ? *got : json::array();
}

int TrayApp::run_pending_hides() {
  // Swapped out under the lock and run without it, since a hide that schedules another one takes
  // the lock again; that one waits for the next call.
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(s_lock);
    due.swap(s_hides);
  }
  for (auto& fn : due)
    fn();
  return static_cast<int>(due.size());
}

std::size_t TrayApp::pending_hides() {
  std::lock_guard lock(s_lock);
  return s_hides.size();
}

} // namespace pellmora::testing
