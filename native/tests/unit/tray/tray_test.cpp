/*
 * Runs the tray's commands against records in a private store and checks what they leave there and
 * which events they send. A snapshot from tray_set_state or a gateway status from note_local lands
 * in TrayState, and the panel is then sent the merged state as tray:state. A change in the working
 * count also makes keep-awake evaluate again. set_paused runs the gateway's service command, reads
 * the status back, stores it and then sends it as tray:gateway. The store must be attached first,
 * since note_local and refresh take none and do nothing without one.
 */
#include "tray/tray.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/login_item.hpp"
#include "gateway/gateway_commands.hpp"
#include "gateway/service_owner.hpp"
#include "keep_awake/keep_awake.hpp"
#include "layer/managed.hpp"
#include "shell/events.hpp"
#include "tests/unit/child_fakes.hpp"
#include "tray/tray_menu.hpp"
#include "tray/tray_state.hpp"

namespace pellmora::tray {
namespace {

using nlohmann::json;
using pellmora::testing::FakeGateway;
using pellmora::testing::ScopedEnv;
using pellmora::testing::TempDir;
using Calls = std::vector<std::string>;

// Friday 2024-05-31 12:00:00 UTC.
constexpr int64_t kNoon = 1717156800000;

// The tray's records in a store of their own, attached as the application's would be, with
// keep-awake on a counting clock and the events the tray sends captured.
class TrayRecords : public ::testing::Test {
protected:
  // The records are in the store before attach makes it reachable, and the sink is in place before
  // a test can send anything.
  void SetUp() override {
    keep_awake::Options options;
    options.now = [this] {
      ++m_clock_reads;
      return m_now.load();
    };
    options.power_root = m_dir / "power";
    m_store.manage<TrayState>();
    m_store.manage<keep_awake::KeepAwake>(std::move(options));
    events::set_sink([this](const std::string& label, const std::string& event, const json& p) {
      std::lock_guard lock(m_lock);
      m_events.push_back({label, event, p});
    });
    tray::testing::attach(&m_store);
  }
  // The sink captures `this`, so it must be gone before the fixture is destroyed.
  void TearDown() override {
    tray::testing::attach(nullptr);
    events::set_sink({});
  }

  struct Sent {
    std::string label, event;
    json payload;
  };
  // Returns copies taken under the lock, in the order sent, so a test can read them without
  // holding it.
  std::vector<Sent> sent(const std::string& event) {
    std::lock_guard lock(m_lock);
    std::vector<Sent> out;
    for (const auto& e : m_events)
      if (e.event == event)
        out.push_back(e);
    return out;
  }
  TrayState& tray() { return m_store.state<TrayState>(); }
  keep_awake::KeepAwake& keep() { return m_store.state<keep_awake::KeepAwake>(); }
  json local() {
    std::lock_guard lock(tray().local_lock);
    return tray().local;
  }

  // Members are destroyed in reverse order, so this order matters: m_config's path comes from
  // m_dir, and the clock lambda given to m_store reads m_now and m_clock_reads, which must outlive
  // it.
  TempDir m_dir;
  ScopedEnv m_tz{"TZ", "UTC"};
  ScopedEnv m_config{"XDG_CONFIG_HOME", (m_dir / "config").string()};
  std::atomic<int64_t> m_now{kNoon};
  std::atomic<int> m_clock_reads{0};
  layer::ManagedStore m_store;
  std::mutex m_lock;
  std::vector<Sent> m_events;
};

TEST_F(TrayRecords, PanelStateBeforeAnySnapshotOrStatus) {
  const json state = merged(m_store);
  // Compared as text: nlohmann::json keeps object keys sorted, so keepAwake comes first. A local
  // status that was never noted shows as null, not as a missing key.
  EXPECT_EQ(state.dump(), json({{"keepAwake", keep_awake::state(keep())},
                                {"local", nullptr},
                                {"snapshot", {{"connection", "connecting"}, {"signedIn", false}}}})
                              .dump());
  EXPECT_EQ(state.begin().key(), "keepAwake");
}

TEST_F(TrayRecords, SetStateStoresTheSnapshotAsSentAndTellsThePanel) {
  // An array is no usable snapshot, yet it is stored and passed on unchanged; making sense of the
  // shape is left to the readers.
  const json odd = json::array({1, "two", {{"signedIn", true}}});
  tray_set_state(m_store, odd);
  auto states = sent("tray:state");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].label, "tray");
  EXPECT_EQ(states[0].payload["snapshot"], odd);
  EXPECT_EQ(states[0].payload, merged(m_store));
}

TEST_F(TrayRecords, SetStateEvaluatesKeepAwakeOnlyWhenWorkingHereChanges) {
  // Each evaluation reads keep-awake's clock once; nothing else here does.
  auto evaluations_after = [&](const json& snapshot) {
    const int before = m_clock_reads.load();
    tray_set_state(m_store, snapshot);
    return m_clock_reads.load() - before;
  };
  const json two = {{"signedIn", true}, {"workingHere", 2}};
  EXPECT_EQ(evaluations_after(two), 1);
  EXPECT_EQ(keep().working.load(), 2u);
  EXPECT_EQ(evaluations_after(two), 0);
  // Another field changed but workingHere is still 2, so keep-awake is left alone.
  EXPECT_EQ(evaluations_after({{"signedIn", true}, {"workingHere", 2}, {"waiting", 1}}), 0);
  // A missing or unreadable count is 0.
  EXPECT_EQ(evaluations_after({{"signedIn", true}}), 1);
  EXPECT_EQ(keep().working.load(), 0u);
  EXPECT_EQ(evaluations_after({{"workingHere", -1}}), 0);
  EXPECT_EQ(evaluations_after({{"workingHere", 1.5}}), 0);
  EXPECT_EQ(evaluations_after({{"workingHere", 1}}), 1);
}

TEST_F(TrayRecords, WorkingAgentsKeepTheComputerAwakeAtOnce) {
  ScopedEnv path("PATH", pellmora::testing::path_with(PELLMORA_FAKES_DIR));
  {
    // Writing the setting evaluates nothing by itself; the step from 0 to 1 working agent below
    // does.
    std::lock_guard lock(keep().settings_lock);
    keep().settings.whileAgents = true;
  }
  tray_set_state(m_store, {{"workingHere", 1}});
  EXPECT_EQ(merged(m_store)["keepAwake"]["reason"], json({{"kind", "agents"}, {"working", 1}}));
  ASSERT_FALSE(sent("keep-awake:state").empty());
  tray_set_state(m_store, {{"workingHere", 0}});
  EXPECT_EQ(merged(m_store)["keepAwake"]["active"], false);
  keep_awake::release(keep());
}

TEST_F(TrayRecords, NoteLocalStoresACopyAndRefreshesThePanel) {
  const json status = {{"available", false}};
  note_local(status);
  EXPECT_EQ(local(), status);
  auto states = sent("tray:state");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].payload["local"], status);

  // Before the tray is attached, the entry points have nowhere to go.
  tray::testing::attach(nullptr);
  note_local({{"available", true}});
  refresh();
  EXPECT_EQ(local(), status);
  EXPECT_EQ(sent("tray:state").size(), 1u);
}

TEST_F(TrayRecords, CloseToTrayIsSetAndKeptForTheNextStart) {
  tray_set_close_to_tray(m_store, true);
  // The choice lives in two places, the flag in the record and the one read back through
  // login_item, and turning it off must clear both.
  EXPECT_TRUE(tray().close_to_tray.load());
  EXPECT_TRUE(login_item::close_to_tray_remembered());
  tray_set_close_to_tray(m_store, false);
  EXPECT_FALSE(tray().close_to_tray.load());
  EXPECT_FALSE(login_item::close_to_tray_remembered());
}

TEST_F(TrayRecords, KeepAwakeViewFollowsTheRecordAndItsClock) {
  auto view = keep_awake_view(keep());
  EXPECT_EQ(view.morning, "Until tomorrow 08:00"); // noon
  EXPECT_FALSE(view.once_on);
  EXPECT_EQ(view.status, keep_awake::menu_status(keep()));
  // Five hours of 3,600,000 ms back from noon is before 08:00 on the same day, so the label drops
  // "tomorrow". These hours hold only because the fixture sets TZ to UTC.
  m_now = kNoon - 5 * 3'600'000; // 07:00
  {
    std::lock_guard lock(keep().settings_lock);
    keep().settings.once = keep_awake::Once{kNoon};
  }
  view = keep_awake_view(keep());
  EXPECT_EQ(view.morning, "Until 08:00");
  EXPECT_TRUE(view.once_on);
}

// The refusal comes before the gateway program is run, so the noted status survives and no window
// is told. set_manages_service takes no store, so each pause test sets it for itself.
TEST_F(TrayRecords, PauseIsRefusedByACopyThatDoesNotManageTheService) {
  FakeGateway fake;
  fake.install();
  note_local({{"available", true}, {"before", true}});
  set_manages_service(false);
  for (bool paused : {true, false}) {
    auto outcome = set_paused(m_store, paused);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), gateway::kNotInstalledApp);
  }
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_EQ(local(), json({{"available", true}, {"before", true}}));
  EXPECT_TRUE(sent("tray:gateway").empty());
}

TEST_F(TrayRecords, PauseAndResumeRunTheServiceThenShareOneStatus) {
  FakeGateway fake;
  fake.install();
  set_manages_service(true);
  fake.answer("status", R"({"connections":[{"server":"https://a.example"}]})");
  fake.answer("service-status", R"({"installed":false,"running":false})");

  auto paused = set_paused(m_store, true);
  ASSERT_TRUE(paused) << paused.error();
  // The status is read after the service command, so the answer describes the state after the
  // change. The two reads are joined, with the service status under `service`.
  EXPECT_EQ(fake.calls(),
            (Calls{"service uninstall --json", "status --json", "service status --json"}));
  EXPECT_EQ((*paused)["service"], json({{"installed", false}, {"running", false}}));
  EXPECT_EQ(local(), *paused);
  auto events = sent("tray:gateway");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].label, ""); // every window
  EXPECT_EQ(events[0].payload, *paused);
  // The panel heard of it first, through the refresh.
  EXPECT_EQ(sent("tray:state").back().payload["local"], *paused);

  fake.answer("service-status", R"({"installed":true,"running":true})");
  auto resumed = set_paused(m_store, false);
  ASSERT_TRUE(resumed) << resumed.error();
  // Pausing made calls 0 to 2, so index 3 is the first one made by resuming.
  EXPECT_EQ(fake.calls().at(3), "service install --json");
  EXPECT_EQ(local(), *resumed);
  EXPECT_EQ(sent("tray:gateway").back().payload, *resumed);
}

TEST_F(TrayRecords, AFailedServiceRunLeavesTheTrayAsItWas) {
  FakeGateway fake;
  fake.install();
  set_manages_service(true);
  note_local({{"available", true}, {"before", true}});
  fake.answer("service-uninstall", R"({"error":"systemd isn't running for this user."})", 1);
  auto outcome = set_paused(m_store, true);
  // The gateway's own error text is passed on as it is, and no status is read after the failure,
  // so the uninstall is the only call.
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "systemd isn't running for this user.");
  EXPECT_EQ(fake.calls(), Calls{"service uninstall --json"});
  EXPECT_EQ(local(), json({{"available", true}, {"before", true}}));
  EXPECT_TRUE(sent("tray:gateway").empty());
}

TEST_F(TrayRecords, PauseWithoutTheGatewayProgram) {
  FakeGateway fake; // nothing installed beside the executable
  set_manages_service(true);
  auto outcome = set_paused(m_store, true);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "This build of Pellmora doesn't include the gateway.");
  EXPECT_TRUE(sent("tray:gateway").empty());
}

} // namespace
} // namespace pellmora::tray
