#include "tray/tray.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "desktop/login_item.hpp"
#include "gateway/gateway_commands.hpp"
#include "gateway/gateway_status.hpp"
#include "keep_awake/keep_awake.hpp"
#include "layer/app.hpp"
#include "layer/runtime.hpp"
#include "shell/events.hpp"
#include "tray/tray_panel.hpp"
#include "tray/tray_state.hpp"

namespace pellmora::tray {
namespace {

using nlohmann::json;

constexpr std::chrono::milliseconds kPollPeriod{120000};

// The application whose records the no-argument entry points use.
std::atomic<layer::ManagedStore*> g_store{nullptr};
// Whether the tray icon exists, readable from any thread.
std::atomic<bool> g_has_icon{false};

// The tray icon itself: main thread only. It goes with the process, not with static
// destruction, when GTK and the session bus may already be half gone.
std::unique_ptr<Indicator>& icon() {
  static auto* indicator = new std::unique_ptr<Indicator>;
  return *indicator;
}

// The gateway status reads. Never freed: the poll thread lives as long as the process.
struct StatusReads {
  std::mutex lock;
  std::condition_variable wake;
  bool stopping = false;
  int running = 0;
};

StatusReads& reads() {
  static auto* shared = new StatusReads;
  return *shared;
}

// Starts a thread that nothing waits for. Without threads the tray can't work, and on the
// main thread that ends the process.
void detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "Pellmora: couldn't start a thread for the tray: %s\n", e.what());
    std::abort();
  }
}

void counted_thread(std::function<void()> body) {
  auto& r = reads();
  {
    std::lock_guard lock(r.lock);
    ++r.running;
  }
  detached([body = std::move(body)] {
    body();
    auto& r = reads();
    std::lock_guard lock(r.lock);
    --r.running;
    r.wake.notify_all();
  });
}

void poll(std::chrono::milliseconds period) {
  auto& r = reads();
  for (;;) {
    {
      std::unique_lock lock(r.lock);
      if (r.wake.wait_for(lock, period, [&] { return r.stopping; }))
        return;
    }
    // While the program is missing, the tray keeps what it last knew.
    if (gateway::gateway_binary())
      note_local(gateway::status_now());
  }
}

void start_status_reads(std::chrono::milliseconds period) {
  {
    std::lock_guard lock(reads().lock);
    reads().stopping = false;
  }
  counted_thread([] { note_local(gateway::status_now()); });
  counted_thread([period] { poll(period); });
}

void on_main(std::function<void()> fn) {
  if (layer::on_main_thread()) {
    fn();
  } else {
    layer::post(std::move(fn));
  }
}

// Main thread: the picture, tooltip and menu from what is stored now, so whichever refresh
// runs last shows the latest snapshot and status even when refreshes from several threads
// overlap. Failures to set the picture or the tooltip leave the old ones; a menu that can't
// be rebuilt leaves the old menu.
void update_icon(layer::ManagedStore& store) {
  Indicator* indicator = icon().get();
  if (!indicator || g_store.load() != &store)
    return;
  auto& tray = store.state<TrayState>();
  Summary summary;
  GatewayFlags flags;
  {
    // The only place that holds two of the record's locks: always snapshot, then local.
    std::lock_guard snapshot(tray.snapshot_lock);
    std::lock_guard local(tray.local_lock);
    summary = summarize(tray.snapshot);
    flags = gateway_flags(tray.local);
  }
  (void)indicator->set_picture(icon_for(summary.kind));
  (void)indicator->set_tooltip(tooltip(summary));
  const Menu menu =
      build_menu(summary, flags, keep_awake_view(store.state<keep_awake::KeepAwake>()));
  if (auto set = indicator->set_menu(menu); !set)
    std::fprintf(stderr, "Pellmora: couldn't rebuild the tray menu: %s\n", set.error().c_str());
}

result<void> install_icon(layer::App& app, const IndicatorFactory& factory,
                          std::chrono::milliseconds poll_period) {
  layer::ManagedStore& store = app.store();
  g_store.store(&store);
  if (icon())
    return fail("the tray icon is already there");

  Summary summary;
  {
    auto& tray = store.state<TrayState>();
    std::lock_guard lock(tray.snapshot_lock);
    summary = summarize(tray.snapshot);
  }
  // The first menu has no pause or resume entry: the first status read adds it.
  IndicatorSpec spec{
      kTrayId,
      icon_for(summary.kind),
      tooltip(summary),
      build_menu(summary, GatewayFlags{}, keep_awake_view(store.state<keep_awake::KeepAwake>())),
      [&app](const std::string& id) { handle_menu(app, id); },
  };
  auto made = factory(std::move(spec));
  if (!made)
    return fail(made.error());
  icon() = std::move(*made);
  g_has_icon.store(true);
  start_status_reads(poll_period);
  return {};
}

} // namespace

void note_local(const json& status) {
  if (layer::ManagedStore* store = g_store.load())
    note_local(*store, status);
}

void note_local(layer::ManagedStore& store, const json& status) {
  json copy = status;
  {
    auto& tray = store.state<TrayState>();
    std::lock_guard lock(tray.local_lock);
    tray.local = std::move(copy);
  }
  refresh(store);
}

void refresh() {
  if (layer::ManagedStore* store = g_store.load())
    refresh(*store);
}

void refresh(layer::ManagedStore& store) {
  if (g_has_icon.load())
    on_main([&store] { update_icon(store); });
  events::emit_to(kPanelLabel, "tray:state", merged(store));
}

result<void> install(layer::App& app) {
  return install_icon(app, app_indicator, kPollPeriod);
}

json merged(layer::ManagedStore& store) {
  auto& tray = store.state<TrayState>();
  json snapshot, local;
  {
    std::lock_guard lock(tray.snapshot_lock);
    snapshot = tray.snapshot;
  }
  {
    std::lock_guard lock(tray.local_lock);
    local = tray.local;
  }
  json out = json::object();
  out["keepAwake"] = keep_awake::state(store.state<keep_awake::KeepAwake>());
  out["local"] = std::move(local);
  out["snapshot"] = std::move(snapshot);
  return out;
}

void tray_set_state(layer::ManagedStore& store, const json& snapshot) {
  const uint64_t working = working_here(snapshot);
  {
    auto& tray = store.state<TrayState>();
    std::lock_guard lock(tray.snapshot_lock);
    tray.snapshot = snapshot;
  }
  refresh(store);
  // Keeping awake while agents work starts or stops at once, and only on a change.
  keep_awake::set_working(store.state<keep_awake::KeepAwake>(), working);
}

void tray_set_close_to_tray(layer::ManagedStore& store, bool on) {
  store.state<TrayState>().close_to_tray.store(on);
  login_item::set_close_to_tray_remembered(on);
}

void handle_menu(layer::App& app, const std::string& id) {
  if (id == "open") {
    show_main(app);
  } else if (id == "panel") {
    open_panel(app);
  } else if (id == "waiting" || id == "awake-settings") {
    show_main(app);
    events::emit_to(kMainLabel, "tray:navigate",
                    id == "waiting" ? json{{"kind", "approvals"}}
                                    : json{{"kind", "settings"}, {"tab", "account"}});
  } else if (id == "pause" || id == "resume") {
    const bool paused = id == "pause";
    detached([store = &app.store(), paused] {
      auto done = set_paused(*store, paused);
      if (!done) {
        std::fprintf(stderr, "Pellmora: couldn't %s the gateway: %s\n", paused ? "pause" : "resume",
                     done.error().c_str());
      }
    });
  } else if (id == "quit") {
    app.exit(0);
  } else {
    auto& keep = app.state<keep_awake::KeepAwake>();
    // The moment of the choice, taken here rather than when the thread gets to it.
    const int64_t now = clock_now(keep);
    auto request = awake_request(id, now, keep_awake::next_at(keep, "08:00"));
    if (!request)
      return;
    detached([&keep, once = *request] {
      if (auto done = keep_awake::set_once(keep, once); !done)
        std::fprintf(stderr, "Pellmora: %s\n", done.error().c_str());
    });
  }
}

result<json> set_paused(layer::ManagedStore& store, bool paused) {
  // Refused before anything runs when this copy doesn't own the background service.
  auto run = gateway::gateway_service(paused ? "uninstall" : "install");
  if (!run)
    return fail(run.error());
  json status = gateway::status_now();
  note_local(store, status);
  events::emit_all("tray:gateway", status);
  return status;
}

namespace testing {

void attach(layer::ManagedStore* store) {
  g_store.store(store);
}

result<void> install_with(layer::App& app, const IndicatorFactory& factory,
                          std::chrono::milliseconds poll_period) {
  return install_icon(app, factory, poll_period);
}

void uninstall() {
  auto& r = reads();
  {
    std::unique_lock lock(r.lock);
    r.stopping = true;
    r.wake.notify_all();
    r.wake.wait(lock, [&] { return r.running == 0; });
  }
  g_has_icon.store(false);
  icon().reset();
  g_store.store(nullptr);
}

} // namespace testing

} // namespace pellmora::tray
