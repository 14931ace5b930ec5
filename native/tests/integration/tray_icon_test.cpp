// The tray icon under Xvfb with a stand-in icon backend: what it shows as the snapshot, the
// local gateway status and the app icon change, the gateway status reads, and what each
// menu entry does.

#include <gtk/gtk.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "desktop/app_icon.hpp"
#include "gateway/gateway_commands.hpp"
#include "gateway/service_owner.hpp"
#include "keep_awake/keep_awake.hpp"
#include "layer/runtime.hpp"
#include "layer_fixture.hpp"
#include "tray/tray.hpp"
#include "tray/tray_panel.hpp"
#include "tray/tray_state.hpp"
#include "tray_app_fixture.hpp"

namespace pellmora::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Standard error goes to a file for the life of the value, readable while threads write.
class StderrFile {
public:
  // The flush sends text buffered so far to the old target. Swapping descriptor 2 itself, rather
  // than the stream, also catches output from other threads and from libraries.
  StderrFile() : m_path(m_dir / "stderr") {
    std::fflush(stderr);
    m_saved = ::dup(2);
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  // The body runs before the members are destroyed, so descriptor 2 is back in place when the
  // folder goes.
  ~StderrFile() {
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
  }
  // Reads the whole file anew at each call, so has() can be polled while another thread is still
  // writing.
  std::string text() {
    std::fflush(stderr);
    return read_file(m_path);
  }
  bool has(const std::string& line) { return text().find(line) != std::string::npos; }

private:
  // Must stay declared before m_path, which the constructor builds from it: members are
  // initialised in the order of declaration.
  TempDir m_dir;
  std::filesystem::path m_path;
  int m_saved = -1;
};

// What the stand-in icon was told, in order.
struct IconLog {
  std::mutex lock;
  // Empty until install() has called the factory. click() and the fallbacks of the last_ methods
  // read through it, so they need an install that got that far.
  std::optional<tray::IndicatorSpec> created;
  std::vector<std::string> pictures, tooltips;
  std::vector<tray::Menu> menus;
  bool off_main_thread = false;
  std::optional<std::string> menu_failure;

  // Hands out a copy, so the handler runs with the lock free; a click that changes the icon comes
  // back into FakeIndicator, which takes it.
  tray::MenuHandler click() {
    std::lock_guard guard(lock);
    return created->on_menu;
  }
  // Updates go to the lists and never into the creation spec, so with no update yet the spec holds
  // what the icon shows.
  tray::Menu last_menu() {
    std::lock_guard guard(lock);
    return menus.empty() ? created->menu : menus.back();
  }
  std::string last_picture() {
    std::lock_guard guard(lock);
    return pictures.empty() ? created->picture.name : pictures.back();
  }
  std::string last_tooltip() {
    std::lock_guard guard(lock);
    return tooltips.empty() ? created->tooltip : tooltips.back();
  }
};

// Plays the icon backend by writing each call to the shared log. The tray owns the indicator,
// while the test keeps its own reference to the log and can read it after the indicator is gone.
class FakeIndicator final : public tray::Indicator {
public:
  explicit FakeIndicator(std::shared_ptr<IconLog> log) : m_log(std::move(log)) {}
  result<void> set_picture(const tray::Picture& picture) override {
    std::lock_guard guard(m_log->lock);
    note();
    m_log->pictures.push_back(picture.name);
    return {};
  }
  result<void> set_tooltip(const std::string& text) override {
    std::lock_guard guard(m_log->lock);
    note();
    m_log->tooltips.push_back(text);
    return {};
  }
  result<void> set_menu(const tray::Menu& menu) override {
    std::lock_guard guard(m_log->lock);
    note();
    // Returns before the push, so menus holds accepted menus only.
    if (m_log->menu_failure)
      return fail(*m_log->menu_failure);
    m_log->menus.push_back(menu);
    return {};
  }

private:
  // Sticky: one call from another thread leaves the flag set for the rest of the test. Callers
  // already hold the log's lock.
  void note() { m_log->off_main_thread |= !layer::on_main_thread(); }
  std::shared_ptr<IconLog> m_log;
};

// Item ids of a menu, submenu entries included; separators left out.
std::vector<std::string> ids(const tray::Menu& menu) {
  std::vector<std::string> out;
  for (const auto& e : menu) {
    if (e.kind == tray::MenuEntry::Kind::Item)
      out.push_back(e.id);
    // Depth first: the entries of a submenu follow it directly, and the recursion ends at entries
    // without children.
    for (const auto& id : ids(e.children))
      out.push_back(id);
  }
  return out;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class TrayIcon : public TrayApp {
protected:
  void SetUp() override {
    TrayApp::SetUp();
    reset_manages_service_for_tests();
    app_icon::CURRENT.store(0);
  }
  void TearDown() override {
    TrayApp::TearDown();
    reset_manages_service_for_tests();
    app_icon::CURRENT.store(0);
  }

  // The default of one hour means that only the first read happens within a test, which keeps
  // counts of events and gateway calls steady. A test about polling passes a short interval.
  result<void> install(std::chrono::milliseconds poll = 1h) {
    return tray::testing::install_with(
        app(),
        [log = m_log](tray::IndicatorSpec spec) -> result<std::unique_ptr<tray::Indicator>> {
          {
            std::lock_guard guard(log->lock);
            log->created = std::move(spec);
          }
          return std::make_unique<FakeIndicator>(log);
        },
        poll);
  }

  json local() {
    auto& tray = app().state<tray::TrayState>();
    std::lock_guard lock(tray.local_lock);
    return tray.local;
  }

  // Waits until the first gateway status read has been stored and sent to the panel, and
  // the icon change it posted has been made.
  static bool first_read_done() {
    // The event alone is not enough: the icon change is posted to the main loop and may still be
    // queued. Tests that count menus or events afterwards need both waits.
    const bool sent_state = run_until([] {
      for (const auto& e : sent("tray:state"))
        if (!e.payload["local"].is_null())
          return true;
      return false;
    });
    return sent_state && run_until([] { return !g_main_context_pending(nullptr); });
  }

  // The stand-in gateway of a connected computer in a copy that manages the service.
  void connected_gateway(const std::string& service_status) {
    m_gateway.install();
    set_manages_service(true);
    m_gateway.answer("status", R"({"connections":[{"server":"https://a.example"}]})");
    m_gateway.answer("service-status", service_status);
  }

  std::shared_ptr<IconLog> m_log = std::make_shared<IconLog>();
  // New for each test, and not in place until a test calls install() on it; before that the
  // gateway program can't be found.
  FakeGateway m_gateway;
};

TEST_F(TrayIcon, InstallShowsTheSnapshotAndTheFirstReadAddsPause) {
  connected_gateway(R"({"installed":true,"running":true})");

  ASSERT_TRUE(install());
  {
    std::lock_guard guard(m_log->lock);
    ASSERT_TRUE(m_log->created);
    EXPECT_EQ(m_log->created->id, "pellmora");
    EXPECT_EQ(m_log->created->picture.name, "signal-problem");
    EXPECT_EQ(m_log->created->tooltip, "Pellmora \u00b7 Not signed in");
    EXPECT_EQ(m_log->created->menu[0].text, "Not signed in");
    // Safe to check even if the first read has already finished, because later menus are logged
    // apart from the creation spec.
    EXPECT_FALSE(has(ids(m_log->created->menu), "pause"));
  }
  // The first read runs at once and stores what the gateway said.
  ASSERT_TRUE(run_until([&] { return has(ids(m_log->last_menu()), "pause"); }));
  EXPECT_EQ(local()["service"], json({{"installed", true}, {"running", true}}));
  EXPECT_FALSE(has(ids(m_log->last_menu()), "resume"));
  EXPECT_FALSE(m_log->off_main_thread);
  EXPECT_FALSE(install()) << "a second install";
}

TEST_F(TrayIcon, EveryChangeRebuildsPictureTooltipAndMenu) {
  ASSERT_TRUE(install());
  ASSERT_TRUE(first_read_done());

  // Called on the main thread, so the icon has changed by the time it returns and the checks need
  // no wait. Two waiting approvals win over a healthy connection in the picture.
  tray::tray_set_state(app().store(),
                       {{"signedIn", true}, {"connection", "online"}, {"waiting", 2}});
  EXPECT_EQ(m_log->last_picture(), "signal-needs-you");
  EXPECT_EQ(m_log->last_tooltip(), "Pellmora \u00b7 Needs you \u00b7 2 to approve");
  EXPECT_EQ(m_log->last_menu()[1].text, "Review 2 waiting for your OK\u2026");

  // The app icon picks the set.
  app_icon::CURRENT.store(2);
  // The refresh picks up the new icon number: the first part of the picture name goes from signal
  // to paper, while needs-you still comes from the snapshot.
  tray::refresh();
  EXPECT_EQ(m_log->last_picture(), "paper-needs-you");

  // From another thread the icon changes on the main loop.
  std::thread([] {
    // The thread is joined before the main loop runs again, so the new menu has to arrive through
    // the loop.
    tray::note_local({{"available", true},
                      {"managesService", true},
                      {"status", {{"connections", json::array({json::object()})}}},
                      {"service", {{"installed", false}}}});
  }).join();
  ASSERT_TRUE(run_until([&] { return has(ids(m_log->last_menu()), "resume"); }));
  EXPECT_FALSE(m_log->off_main_thread);

  // Keep-awake's published status reaches the submenu.
  {
    auto& keep = app().state<keep_awake::KeepAwake>();
    std::lock_guard lock(keep.settings_lock);
    // 3,600,000 ms after the fixture's noon, so the request ends at 13:00 UTC and is still active
    // at the refresh.
    keep.settings.once = keep_awake::Once{s_now.load() + 3'600'000};
  }
  tray::refresh();
  auto menu = m_log->last_menu();
  const auto& awake = *std::find_if(menu.begin(), menu.end(), [](const auto& e) {
    return e.kind == tray::MenuEntry::Kind::Submenu;
  });
  EXPECT_EQ(awake.children[0].text, keep_awake::menu_status(app().state<keep_awake::KeepAwake>()));
  EXPECT_TRUE(awake.children[7].enabled) << "Turn off";
  {
    // SetUp resets the tray's records but not keep-awake's, and the application is shared, so the
    // request is removed here.
    auto& keep = app().state<keep_awake::KeepAwake>();
    std::lock_guard lock(keep.settings_lock);
    keep.settings.once.reset();
  }
}

TEST_F(TrayIcon, AMenuThatCannotBeRebuiltKeepsTheOldOne) {
  ASSERT_TRUE(install());
  ASSERT_TRUE(first_read_done());
  // Counted after the first read is done; a late update from it would otherwise upset both
  // comparisons below.
  const std::size_t menus = m_log->menus.size();
  const std::size_t states = sent("tray:state").size();
  {
    std::lock_guard guard(m_log->lock);
    m_log->menu_failure = "the menu server went away";
  }
  StderrFile err;
  tray::tray_set_state(app().store(), {{"signedIn", true}, {"workspaceName", "Acme"}});
  EXPECT_TRUE(err.has("Pellmora: couldn't rebuild the tray menu: the menu server went away\n"))
      << err.text();
  EXPECT_EQ(m_log->menus.size(), menus);
  // The failed menu stops neither the tooltip nor the event: both still follow the new snapshot,
  // and exactly one more state is sent.
  EXPECT_EQ(m_log->last_tooltip(), "Pellmora \u00b7 All good \u00b7 Acme");
  EXPECT_EQ(sent("tray:state").size(), states + 1);
}

TEST_F(TrayIcon, PollReadsOnlyWhileTheGatewayIsThere) {
  // Without the program the first read stores {"available": false} and polls add nothing.
  ASSERT_TRUE(install(20ms));
  ASSERT_TRUE(first_read_done());
  EXPECT_EQ(local(), json({{"available", false}}));
  const std::size_t states = sent("tray:state").size();
  // The condition is never true, so this spends the full 200 ms, time for about ten polls at 20
  // ms.
  run_until([] { return false; }, 200ms);
  EXPECT_EQ(sent("tray:state").size(), states);

  m_gateway.install();
  m_gateway.answer("status", R"({"running":true})");
  // No new install is needed: a later poll finds the program once it is there.
  ASSERT_TRUE(run_until([&] { return local().value("available", false); }));
  EXPECT_EQ(local()["status"], json({{"running", true}}));
  const auto calls = m_gateway.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "status --json");
}

TEST_F(TrayIcon, MenuEntriesBringUpWindowsAndNavigate) {
  ASSERT_TRUE(install());
  auto click = m_log->click();
  layer::Window* main = app().window("main");

  // Hidden before the click, so being visible afterwards can only come from the entry.
  main->hide();
  click("open");
  EXPECT_TRUE(main->is_visible());
  EXPECT_TRUE(sent("tray:navigate").empty());

  main->hide();
  click("waiting");
  EXPECT_TRUE(main->is_visible());
  click("awake-settings");
  // Pages receive events asynchronously, hence the wait. "open" navigates nowhere, so two events
  // are all that "waiting" and "awake-settings" should produce.
  ASSERT_TRUE(run_until([&] { return received(main).size() == 2; }));
  EXPECT_EQ(received(main),
            json::array({{{"event", "tray:navigate"}, {"payload", {{"kind", "approvals"}}}},
                         {{"event", "tray:navigate"},
                          {"payload", {{"kind", "settings"}, {"tab", "account"}}}}}));

  click("panel");
  ASSERT_NE(app().window("tray"), nullptr);
  EXPECT_TRUE(app().window("tray")->is_visible());

  // Entries that show state only do nothing.
  click("status");
  click("awake-status");
  // Still the two from before, so neither status entry navigated.
  EXPECT_EQ(sent("tray:navigate").size(), 2u);
}

TEST_F(TrayIcon, KeepAwakeEntriesStoreTheRequestFromTheMomentOfTheChoice) {
  ASSERT_TRUE(install());
  auto click = m_log->click();
  auto& keep = app().state<keep_awake::KeepAwake>();
  auto once = [&] {
    std::lock_guard lock(keep.settings_lock);
    return keep.settings.once;
  };
  // Nothing in this test moves the clock, so the ends are exact: 60 minutes is t + 3,600,000 ms
  // and 240 minutes is t + 14,400,000 ms.
  const int64_t t = s_now.load();
  click("awake-60");
  ASSERT_TRUE(run_until([&] { return once() == keep_awake::Once{t + 3'600'000}; }));
  click("awake-240");
  ASSERT_TRUE(run_until([&] { return once() == keep_awake::Once{t + 14'400'000}; }));
  click("awake-off");
  ASSERT_TRUE(run_until([&] { return !once().has_value(); }));
  // On without an end stores a request whose end is nullopt, which differs from off, where no
  // request is stored at all.
  click("awake-on");
  ASSERT_TRUE(run_until([&] { return once() == keep_awake::Once{std::nullopt}; }));
  // Noon: the next 08:00 is tomorrow's.
  click("awake-morning");
  ASSERT_TRUE(
      run_until([&] { return once() == keep_awake::Once{keep_awake::next_at("08:00", t)}; }));
  click("awake-off");
  ASSERT_TRUE(run_until([&] { return !once().has_value(); }));
  // The keep-awake object is shared by the suite, so the test leaves it with no request and no
  // hold.
  keep_awake::release(keep);
}

TEST_F(TrayIcon, PauseFromTheMenuReportsARefusalAndChangesNothing) {
  // The program is present, so the refusal comes from this copy not managing the service and not
  // from a missing gateway.
  m_gateway.install();
  set_manages_service(false);
  ASSERT_TRUE(install());
  ASSERT_TRUE(first_read_done());
  const json before = local();
  const std::size_t runs = m_gateway.calls().size();
  StderrFile err;
  m_log->click()("pause");
  m_log->click()("resume");
  const std::string refusal = std::string(gateway::kNotInstalledApp) + "\n";
  EXPECT_TRUE(run_until(
      [&] {
        // The refusal is waited for, not expected at once after the click. The newline in the
        // searched text makes sure that nothing follows the reason.
        return err.has("Pellmora: couldn't pause the gateway: " + refusal) &&
               err.has("Pellmora: couldn't resume the gateway: " + refusal);
      },
      10s))
      << err.text();
  // An equal count means the refusal came before any gateway program was run.
  EXPECT_EQ(m_gateway.calls().size(), runs);
  EXPECT_EQ(local(), before);
  EXPECT_TRUE(sent("tray:gateway").empty());
}

TEST_F(TrayIcon, PausingTellsEveryWindowTheNewStatus) {
  connected_gateway(R"({"installed":false,"running":false})");
  ASSERT_TRUE(install());
  tray::open_panel(app());
  // The panel's listeners must be in place before the pause, or its page could miss the event.
  layer::Window* panel = wait_for_page(app().window("tray"));
  ASSERT_NE(panel, nullptr);

  // As the command does: on a thread of its own, never the main thread.
  std::optional<result<json>> paused;
  std::thread worker([&] { paused = tray::set_paused(app().store(), true); });
  // The main loop has to turn while the worker runs, so the join comes after this wait; paused is
  // read only after the join. The service answers installed: false, which is why "resume" appears.
  ASSERT_TRUE(run_until([&] {
    return received(app().window("main")).size() == 1 && has(ids(m_log->last_menu()), "resume");
  }));
  worker.join();
  ASSERT_TRUE(paused && *paused) << (paused ? paused->error() : "no answer");
  // The only event "main" received, so the tray states went to the panel alone.
  const json got = received(app().window("main"))[0];
  EXPECT_EQ(got, json({{"event", "tray:gateway"}, {"payload", **paused}}));
  EXPECT_EQ(local(), **paused);
  // The panel heard it too, as the last thing after its latest tray state.
  ASSERT_TRUE(run_until([&] {
    // Compares just the last event, because the number of tray states before it can vary.
    const json events = received(panel);
    return !events.empty() && events.back() == got;
  }));
}

TEST_F(TrayIcon, WithoutATrayHostInstallFailsAndReadsNothing) {
  m_gateway.install();
  // The test session bus has no status area.
  auto installed = tray::install(app());
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().find("org.kde.StatusNotifierWatcher"), std::string::npos)
      << installed.error();
  // Gives a read that was started despite the failure time to show up in the calls.
  run_until([] { return false; }, 200ms);
  EXPECT_TRUE(m_gateway.calls().empty());
  // The panel still hears refreshes once it exists.
  tray::open_panel(app());
  tray::refresh();
  // Counts from the start of the test, so the failed install must not have sent a state either.
  EXPECT_EQ(sent("tray:state").size(), 1u);
}

TEST_F(TrayIcon, QuitEndsTheApplicationWithCodeZero) {
  ASSERT_TRUE(install());
  auto click = m_log->click();
  // Posted instead of called directly, so that the click happens inside run(), which blocks until
  // the application quits and then returns the exit code.
  layer::post([click] { click("quit"); });
  EXPECT_EQ(app().run(), 0);
}

} // namespace
} // namespace pellmora::testing
