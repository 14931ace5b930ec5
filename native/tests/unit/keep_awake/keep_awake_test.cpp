/*
 * Drives a whole keep-awake record through its commands and checks the three things that can be
 * seen from outside: the state it reports, the events it publishes and the inhibitor process it
 * holds. A command changes the settings, saves them and then evaluates; an evaluation reads the
 * clock and the power supplies, picks a reason, takes or drops the hold, and publishes if the
 * status changed. The fixture replaces the clock, power tree, configuration folder and inhibitor,
 * so tests change an input and then evaluate. Process starts and exits are asynchronous and are
 * waited for rather than checked at once.
 */
#include "keep_awake/keep_awake.hpp"

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "shell/events.hpp"
#include "tests/unit/keep_awake/keep_awake_test_support.hpp"

namespace pellmora::keep_awake {
namespace {

using nlohmann::json;
using pellmora::testing::add_supply;
using pellmora::testing::inhibitor_starts;
using pellmora::testing::live_members;
using pellmora::testing::read_text;
using pellmora::testing::ScopedEnv;
using pellmora::testing::TempDir;
using pellmora::testing::wait_until;
using pellmora::testing::write_text;

// Friday 2024-05-31 12:00:00 UTC.
constexpr int64_t kNoon = 1717156800000;

// A keep-awake record with the stand-in systemd-inhibit on PATH, a fake power-supply
// tree, a settable clock, the configuration folder in a temporary folder, and the
// events it sends captured.
class KeepAwakeRecord : public ::testing::Test {
protected:
  // The sink is installed before the record is made, so no event can be missed. It takes the lock
  // because evaluations may run on the clock thread or on several test threads.
  void SetUp() override {
    events::set_sink([this](const std::string& label, const std::string& event, const json& p) {
      std::lock_guard lock(m_events_lock);
      m_events.push_back({label, event, p});
    });
    m_keep = make();
  }
  // The order matters: destroying the record stops its clock thread, and only then is the sink
  // removed. The sink captures this fixture, so it must not stay installed after the test.
  void TearDown() override {
    m_keep.reset();
    events::set_sink({});
  }

  // The period of one hour keeps a started clock thread from evaluating in the middle of a test,
  // which would upset the event counts. A test about the thread itself passes a short period
  // instead.
  std::unique_ptr<KeepAwake> make(std::chrono::milliseconds period = std::chrono::hours(1)) {
    Options options;
    options.now = [this] { return m_now.load(); };
    options.power_root = m_power;
    options.period = period;
    return std::make_unique<KeepAwake>(std::move(options));
  }

  struct Event {
    std::string label, name;
    json payload;
  };
  // Returns a copy taken under the lock, so callers can examine it while other threads go on
  // publishing. Sharing its name with the events namespace is harmless: a name followed by :: is
  // looked up only among namespaces and types.
  std::vector<Event> events() {
    std::lock_guard lock(m_events_lock);
    return m_events;
  }
  std::size_t event_count() { return events().size(); }

  // Must agree with the path the settings code derives from XDG_CONFIG_HOME, which m_config points
  // at the "config" folder.
  std::filesystem::path file() const {
    return m_dir.path() / "config" / "app.pellmora.desktop" / "keep-awake.json";
  }
  // One entry per start of the fake inhibitor, in order: the process id first, then the arguments
  // it was given.
  std::vector<std::vector<std::string>> starts() { return inhibitor_starts(m_log); }
  // Gives -1 when nothing is held. A held process that has already ended still gives its old id
  // until the next evaluation replaces it.
  pid_t held_pid() {
    std::lock_guard lock(m_keep->hold_lock);
    return m_keep->hold ? m_keep->hold->hold.pid() : -1;
  }
  // The tree is rebuilt from nothing, so no supply or attribute from an earlier call can linger.
  void on_mains() {
    std::filesystem::remove_all(m_power);
    add_supply(m_power, "AC", {{"type", "Mains"}, {"online", "1"}});
    add_supply(m_power, "BAT0", {{"type", "Battery"}, {"status", "Charging"}});
  }
  void on_battery() {
    std::filesystem::remove_all(m_power);
    add_supply(m_power, "AC", {{"type", "Mains"}, {"online", "0"}});
    add_supply(m_power, "BAT0", {{"type", "Battery"}, {"status", "Discharging"}});
  }

  // Declared first because the paths and environment overrides below are built from it. Members
  // are destroyed in reverse, so the environment is restored before this folder goes away.
  TempDir m_dir;
  std::filesystem::path m_power = m_dir.path() / "power";
  std::filesystem::path m_log = m_dir.path() / "inhibit.log";
  ScopedEnv m_tz{"TZ", "UTC"};
  ScopedEnv m_config{"XDG_CONFIG_HOME", (m_dir.path() / "config").string()};
  // The folder of fakes goes in front of the existing PATH, so its systemd-inhibit is found before
  // a real one while other programs stay reachable.
  ScopedEnv m_path{"PATH", std::string(PELLMORA_FAKES_DIR) + ":" + ::getenv("PATH")};
  ScopedEnv m_log_env{"PELLMORA_FAKE_INHIBIT_LOG", m_log.string()};
  // Cleared so that a value inherited from the outer environment can't make the fake inhibitor end
  // early; one test sets it on purpose.
  ScopedEnv m_exit_env{"PELLMORA_FAKE_INHIBIT_EXIT", std::nullopt};
  // Atomic because the test thread moves the time while a clock thread may be reading it.
  std::atomic<int64_t> m_now{kNoon};
  std::mutex m_events_lock;
  std::vector<Event> m_events;
  std::unique_ptr<KeepAwake> m_keep;
};

TEST_F(KeepAwakeRecord, StateBeforeAnyEvaluation) {
  // Before the first evaluation the power supply has not been looked at, so "onBattery" is null
  // rather than false.
  EXPECT_EQ(state(*m_keep).dump(),
            R"({"active":false,"error":null,"heldBackByBattery":false,"onBattery":null,)"
            R"("platform":"linux","reason":null,"settings":{"keepDisplay":false,"once":null,)"
            R"("onlyOnPower":true,"schedules":[],"whileAgents":false},"workingHere":0})");
  EXPECT_EQ(menu_status(*m_keep), "Sleeps as usual");
}

TEST_F(KeepAwakeRecord, PublishesOnlyWhenTheStatusChanges) {
  on_mains();
  // The first evaluation publishes because "onBattery" goes from null to false, even though there
  // is no reason to stay awake.
  evaluate(*m_keep);
  ASSERT_EQ(event_count(), 1u);
  const auto first = events()[0];
  EXPECT_EQ(first.label, ""); // every window
  EXPECT_EQ(first.name, "keep-awake:state");
  EXPECT_EQ(first.payload, state(*m_keep));
  EXPECT_EQ(first.payload["onBattery"], false);
  EXPECT_EQ(first.payload["reason"], nullptr);

  evaluate(*m_keep);
  EXPECT_EQ(event_count(), 1u);

  // Not part of the status: a new working count without whileAgents, a schedule list with
  // the same outcome.
  set_working(*m_keep, 4);
  EXPECT_EQ(event_count(), 1u);
  // The schedule covers Monday mornings only and the test clock stands at Friday noon, so the
  // outcome is unchanged. The stored settings do change, yet that alone publishes nothing.
  ASSERT_TRUE(set(*m_keep, json::parse(R"({"schedules": [{"id": "a", "days": [0],
      "start": "09:00", "end": "10:00"}]})"))
                  .has_value());
  EXPECT_EQ(event_count(), 1u);

  // Unplugging changes "onBattery" even with no reason.
  on_battery();
  evaluate(*m_keep);
  ASSERT_EQ(event_count(), 2u);
  EXPECT_EQ(events()[1].payload["onBattery"], true);
  // With no reason at any point, the inhibitor must never have been started, whatever the power
  // supply did.
  EXPECT_TRUE(starts().empty());
}

TEST_F(KeepAwakeRecord, ConcurrentEvaluationsPublishOneChangeOnce) {
  on_mains();
  std::vector<std::thread> threads;
  // Eight threads with 20 evaluations each make 160 in total, and only the first to see the change
  // from null to false may publish. Comparing and storing the status in separate steps would let
  // two threads publish the same change.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([this] {
      for (int j = 0; j < 20; ++j)
        evaluate(*m_keep);
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(event_count(), 1u);
}

TEST_F(KeepAwakeRecord, TakesRenewsAndReleasesTheHold) {
  on_mains();
  auto answered = once(*m_keep, std::nullopt, false);
  ASSERT_TRUE(answered.has_value()) << answered.error();
  EXPECT_EQ((*answered)["settings"]["once"], json::parse(R"({"until": null})"));
  EXPECT_EQ((*answered)["active"], true);
  EXPECT_EQ((*answered)["reason"], json::parse(R"({"kind": "once", "until": null})"));
  EXPECT_EQ(menu_status(*m_keep), "Awake until you turn it off");

  // The id of the process behind the hold tells whether a later evaluation kept the inhibitor or
  // started a new one.
  const pid_t first = held_pid();
  ASSERT_GT(first, 0);
  // The log is written by the child process, so its entry can appear a moment after the command
  // has returned.
  ASSERT_TRUE(wait_until([&] { return starts().size() == 1; }));
  const auto taken = starts()[0];
  EXPECT_EQ(taken[0], std::to_string(first));
  // The first element is the process id, so the comparison starts at the second. This process's
  // own id is among the inputs to the arguments.
  EXPECT_EQ(std::vector<std::string>(taken.begin() + 1, taken.end()),
            platform::Hold::arguments(kWhy, ::getpid()));
  const auto published = event_count();

  // The same settings keep the same inhibitor.
  evaluate(*m_keep);
  EXPECT_EQ(held_pid(), first);

  // keepDisplay changed: the inhibitor is ended and started again; the status is the same.
  ASSERT_TRUE(
      set(*m_keep, json::parse(R"({"once": {"until": null}, "keepDisplay": true})")).has_value());
  const pid_t second = held_pid();
  ASSERT_GT(second, 0);
  EXPECT_NE(second, first);
  EXPECT_TRUE(wait_until([&] { return live_members(first).empty(); }));
  ASSERT_TRUE(wait_until([&] { return starts().size() == 2; }));
  const auto renewed = starts()[1];
  EXPECT_EQ(renewed[0], std::to_string(second));
  EXPECT_EQ(std::vector<std::string>(renewed.begin() + 1, renewed.end()),
            platform::Hold::arguments(kWhy, ::getpid()));
  // The renewed inhibitor gets the same arguments and the status has no member for the display
  // setting, so there is nothing new to publish.
  EXPECT_EQ(event_count(), published);

  // Exit: the whole group ends and the published status stays as it was.
  ASSERT_TRUE(wait_until([&] { return live_members(second).size() >= 2; }));
  release(*m_keep);
  EXPECT_EQ(held_pid(), -1);
  EXPECT_TRUE(wait_until([&] { return live_members(second).empty(); }));
  // Releasing drops the process without evaluating, so the reported state still says active
  // although nothing is held.
  EXPECT_EQ(state(*m_keep)["active"], true);
  EXPECT_EQ(event_count(), published);
  release(*m_keep); // nothing held: nothing happens
}

TEST_F(KeepAwakeRecord, BatteryHoldsBackOnlyWhenOnlyOnPower) {
  on_battery();
  // The sent settings replace the old ones entirely. "onlyOnPower" is left out and so takes its
  // default of true, which is what holds this request back.
  ASSERT_TRUE(set(*m_keep, json::parse(R"({"once": {}})")).has_value());
  auto held_back = state(*m_keep);
  EXPECT_EQ(held_back["active"], false);
  EXPECT_EQ(held_back["heldBackByBattery"], true);
  EXPECT_EQ(held_back["onBattery"], true);
  // The reason is still reported while the battery holds it back, so the menu can say that
  // keep-awake is waiting.
  EXPECT_EQ(held_back["reason"]["kind"], "once");
  EXPECT_EQ(menu_status(*m_keep), "Keep awake: waiting for power");
  EXPECT_EQ(held_pid(), -1);

  on_mains(); // plugged in: the next evaluation takes the hold
  evaluate(*m_keep);
  EXPECT_GT(held_pid(), 0);
  EXPECT_EQ(state(*m_keep)["heldBackByBattery"], false);

  on_battery();
  ASSERT_TRUE(set(*m_keep, json::parse(R"({"once": {}, "onlyOnPower": false})")).has_value());
  EXPECT_GT(held_pid(), 0);
  EXPECT_EQ(state(*m_keep)["heldBackByBattery"], false);

  std::filesystem::remove_all(m_power); // undetermined never holds back
  ASSERT_TRUE(set(*m_keep, json::parse(R"({"once": {}})")).has_value());
  EXPECT_GT(held_pid(), 0);
  // With no supplies to read, the power source is unknown and reported as null. Only a definite
  // true holds a request back.
  EXPECT_EQ(state(*m_keep)["onBattery"], nullptr);
}

TEST_F(KeepAwakeRecord, EndedRequestIsRemovedWrittenAndReleased) {
  on_mains();
  // The request ends 60000 ms after noon, and with TZ set to UTC the menu shows that as 12:01.
  ASSERT_TRUE(once(*m_keep, kNoon + 60000, false).has_value());
  EXPECT_GT(held_pid(), 0);
  EXPECT_EQ(menu_status(*m_keep), "Awake until 12:01");

  // One millisecond before the end the request still runs; at exactly the end it is over, because
  // the end must be later than now.
  m_now = kNoon + 59999;
  evaluate(*m_keep);
  EXPECT_TRUE(once_on(*m_keep));

  const auto before = event_count();
  m_now = kNoon + 60000;
  evaluate(*m_keep);
  EXPECT_FALSE(once_on(*m_keep));
  EXPECT_EQ(held_pid(), -1);
  // The ended request is removed from the file as well, so it doesn't come back when the file is
  // read again.
  EXPECT_EQ(read_text(file()), write_settings(Settings{}));
  // Losing the reason and the hold is published as one event, not as two.
  ASSERT_EQ(event_count(), before + 1);
  EXPECT_EQ(events().back().payload["reason"], nullptr);
  EXPECT_EQ(events().back().payload["active"], false);
}

TEST_F(KeepAwakeRecord, FollowsAgentsWorkingHere) {
  on_mains();
  ASSERT_TRUE(set(*m_keep, json::parse(R"({"whileAgents": true})")).has_value());
  EXPECT_EQ(state(*m_keep)["reason"], nullptr);
  const auto base = event_count();

  // A changed count evaluates by itself, so no separate call is needed before checking the event.
  set_working(*m_keep, 2);
  ASSERT_EQ(event_count(), base + 1);
  EXPECT_EQ(events().back().payload["reason"], json::parse(R"({"kind":"agents","working":2})"));
  EXPECT_EQ(events().back().payload["workingHere"], 2);
  EXPECT_EQ(menu_status(*m_keep), "Awake while agents work");

  set_working(*m_keep, 2); // unchanged: no evaluation
  EXPECT_EQ(event_count(), base + 1);
  // The count is part of the reason while whileAgents is on, so going from 2 to 3 publishes again
  // although the hold stays.
  set_working(*m_keep, 3);
  ASSERT_EQ(event_count(), base + 2);
  EXPECT_EQ(events().back().payload["reason"]["working"], 3);
  set_working(*m_keep, 0);
  ASSERT_EQ(event_count(), base + 3);
  EXPECT_EQ(events().back().payload["active"], false);
  EXPECT_EQ(held_pid(), -1);
}

TEST_F(KeepAwakeRecord, ScheduleReasonUsesLocalTime) {
  // Replaces the fixture's UTC for the rest of this test. In UTC the same instant would be 21:00,
  // before the first schedule starts.
  ScopedEnv berlin("TZ", "Europe/Berlin");
  on_mains();
  m_now = 1717189200000; // Friday 2024-05-31 23:00 in Berlin
  ASSERT_TRUE(set(*m_keep, json::parse(R"({"schedules": [
      {"id": "a", "name": "", "days": [4], "start": "22:00", "end": "6:00"},
      {"id": "b", "name": "Later", "days": [4], "start": "20:00", "end": "23:30"}]})"))
                  .has_value());
  // Both schedules cover Friday 23:00, and the first in the list wins even though the second ends
  // sooner. Its empty name is replaced by the word "schedule" in the menu text only.
  EXPECT_EQ(state(*m_keep)["reason"],
            json::parse(R"({"end":"6:00","id":"a","kind":"schedule","name":""})"));
  EXPECT_EQ(menu_status(*m_keep), "Awake \xC2\xB7 schedule until 6:00");

  m_now = 1717218000000; // Saturday 07:00: past the morning part
  // At 07:00 (420) the morning part that ended at 6:00 (360) is over, and Saturday is not among
  // the listed days.
  evaluate(*m_keep);
  EXPECT_EQ(state(*m_keep)["reason"], nullptr);
}

TEST_F(KeepAwakeRecord, MissingInhibitorIsReportedAndRetried) {
  TempDir empty;
  // With only an empty folder on PATH, the program lookup fails with error 2.
  ScopedEnv path("PATH", empty.path().string());
  on_mains();
  const std::string error =
      "Couldn't start systemd-inhibit: No such file or directory (os error 2)";

  ::testing::internal::CaptureStderr();
  // The command itself succeeds even though the inhibitor can't start: the settings were changed
  // and saved, and the failure is reported in the state. The evaluation after it tries again,
  // which is why the line is printed twice.
  auto answered = once(*m_keep, std::nullopt, false);
  evaluate(*m_keep);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  const std::string line = "Pellmora: couldn't keep the computer awake: " + error + "\n";
  EXPECT_EQ(printed, line + line);

  ASSERT_TRUE(answered.has_value());
  EXPECT_EQ((*answered)["error"], error);
  EXPECT_EQ((*answered)["active"], false);
  EXPECT_EQ((*answered)["reason"]["kind"], "once");
  EXPECT_EQ(menu_status(*m_keep), "Sleeps as usual");

  // Turning the request off removes the reason to hold anything, and with it the reported error.
  ASSERT_TRUE(once(*m_keep, std::nullopt, true).has_value());
  EXPECT_EQ(state(*m_keep)["error"], nullptr);
}

TEST_F(KeepAwakeRecord, InhibitorThatEndedByItselfIsTakenAgain) {
  on_mains();
  {
    // The child inherits this at its start and ends at once. The scope then closes, so the next
    // inhibitor starts without it and keeps running.
    ScopedEnv refuse("PELLMORA_FAKE_INHIBIT_EXIT", "1");
    ASSERT_TRUE(once(*m_keep, std::nullopt, false).has_value());
  }
  const pid_t first = held_pid();
  ASSERT_GT(first, 0);
  // The exit has to be complete before evaluating, or the record could still find the first
  // process alive and keep it.
  ASSERT_TRUE(wait_until([&] { return live_members(first).empty(); }));

  ::testing::internal::CaptureStderr();
  // What this evaluation prints is captured only to keep it out of the test output; its wording
  // isn't checked.
  evaluate(*m_keep);
  ::testing::internal::GetCapturedStderr();
  const pid_t second = held_pid();
  ASSERT_GT(second, 0);
  EXPECT_NE(second, first);
  EXPECT_TRUE(wait_until([&] { return starts().size() == 2; }));
  EXPECT_EQ(state(*m_keep)["active"], true);
}

TEST_F(KeepAwakeRecord, SetChecksEveryScheduleBeforeChangingAnything) {
  // Gives the record a state and a file that differ from the defaults, so a rejected command that
  // reset either would be noticed.
  ASSERT_TRUE(set(*m_keep, json::parse(R"({"whileAgents": true})")).has_value());
  const auto saved = read_text(file());
  const auto before = state(*m_keep);

  struct Case {
    const char* label;
    const char* settings;
    std::string error;
  };
  // Checking stops at the first bad schedule, and within one schedule the times come before the
  // days. Disabled schedules are checked as well. A single day outside 0 to 6 spoils the list: [0,
  // 7] is refused although 0 is valid. The message quotes the name as sent, even when it is empty.
  const Case cases[] = {
      {"not a settings object", R"("yes")",
       "invalid args `settings` for command `keep_awake_set`: invalid type: string \"yes\", "
       "expected struct Settings"},
      {"schedule without its id",
       R"({"schedules": [{"days": [1], "start": "1:00", "end": "2:00"}]})",
       "invalid args `settings` for command `keep_awake_set`: missing field `id`"},
      {"disabled schedule with an empty start",
       R"({"schedules": [{"id": "a", "name": "Night", "days": [1], "start": "", "end": "6:00",
           "enabled": false}]})",
       "\"Night\" needs a start and an end time."},
      {"only the first bad schedule",
       R"({"schedules": [{"id": "a", "name": "One", "days": [], "start": "1:00", "end": "2:00"},
                         {"id": "b", "name": "Two", "days": [1], "start": "x", "end": "2:00"}]})",
       "\"One\" needs at least one day."},
      {"times are checked before days",
       R"({"schedules": [{"id": "a", "name": "Both", "days": [], "start": "1:00", "end": "24:00"}]})",
       "\"Both\" needs a start and an end time."},
      {"empty name", R"({"schedules": [{"id": "a", "days": [1], "start": "1:00", "end": "9"}]})",
       "\"\" needs a start and an end time."},
      {"day seven", R"({"schedules": [{"id": "a", "name": "W", "days": [0, 7], "start": "1:00",
           "end": "2:00"}]})",
       "\"W\" needs at least one day."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto answered = set(*m_keep, json::parse(c.settings));
    ASSERT_FALSE(answered.has_value());
    EXPECT_EQ(answered.error(), c.error);
    // Both the state in memory and the saved file must be untouched, since all checks come before
    // the first change.
    EXPECT_EQ(state(*m_keep), before);
    EXPECT_EQ(read_text(file()), saved);
  }
}

TEST_F(KeepAwakeRecord, SetReplacesEverythingAndSavesAsSent) {
  on_mains();
  ASSERT_TRUE(once(*m_keep, kNoon + 3600000, false).has_value());
  // The equal times make the first schedule last all day, and day 4 is the Friday on which the
  // test clock stands. Repeated days and repeated ids are accepted.
  auto answered = set(*m_keep, json::parse(R"({"schedules": [
      {"id": "a", "days": [4, 4], "start": "7:5", "end": "7:5"},
      {"id": "a", "days": [0], "start": "1:00", "end": "2:00", "enabled": false}]})"));
  ASSERT_TRUE(answered.has_value()) << answered.error();
  // No "once" sent: the running request is gone and the whole-day schedule holds instead.
  EXPECT_EQ((*answered)["settings"]["once"], nullptr);
  EXPECT_EQ((*answered)["settings"]["schedules"][0]["start"], "7:5");
  EXPECT_EQ((*answered)["reason"]["kind"], "schedule");
  Settings expected;
  expected.schedules = {Schedule{"a", "", {4, 4}, "7:5", "7:5", true},
                        Schedule{"a", "", {0}, "1:00", "2:00", false}};
  // The file must hold exactly what was sent: the day listed twice, the shared id and the short
  // "7:5" are kept, not tidied up.
  EXPECT_EQ(read_text(file()), write_settings(expected));
}

TEST_F(KeepAwakeRecord, OnceCommandCases) {
  on_mains();
  auto cleared = once(*m_keep, kNoon + 5000, true); // off wins over until
  ASSERT_TRUE(cleared.has_value());
  EXPECT_EQ((*cleared)["settings"]["once"], nullptr);

  // An end in the past is not an error. The evaluation that follows finds the request already over
  // and removes it, so the answer shows no request and the file holds the defaults.
  auto past = once(*m_keep, kNoon - 1, false);
  ASSERT_TRUE(past.has_value());
  EXPECT_EQ((*past)["settings"]["once"], nullptr);
  EXPECT_EQ((*past)["active"], false);
  EXPECT_EQ(read_text(file()), write_settings(Settings{}));

  ASSERT_TRUE(once(*m_keep, kNoon + 5000, false).has_value());
  EXPECT_TRUE(once_on(*m_keep));
  EXPECT_EQ(state(*m_keep)["reason"], json::parse(R"({"kind":"once","until":1717156805000})"));
}

TEST_F(KeepAwakeRecord, SaveFailureKeepsTheChangeInMemoryWithoutEvaluating) {
  // A regular file in place of the configuration folder makes each save in this test fail.
  write_text(m_dir.path() / "blocked", "a file, not a folder");
  ScopedEnv config("XDG_CONFIG_HOME", (m_dir.path() / "blocked").string());
  const std::string message =
      "Couldn't save the keep-awake settings: Not a directory (os error 20)";

  auto set_answer = set(*m_keep, json::parse(R"({"whileAgents": true})"));
  ASSERT_FALSE(set_answer.has_value());
  EXPECT_EQ(set_answer.error(), message);
  // The new settings are stored before the save is attempted and are not rolled back when it
  // fails.
  EXPECT_EQ(state(*m_keep)["settings"]["whileAgents"], true);

  auto once_answer = once(*m_keep, std::nullopt, false);
  ASSERT_FALSE(once_answer.has_value());
  EXPECT_EQ(once_answer.error(), message);
  EXPECT_TRUE(once_on(*m_keep));
  // The failed save returns before the evaluation, so nothing is published and no inhibitor
  // starts, even for an endless request.
  EXPECT_EQ(event_count(), 0u);
  EXPECT_EQ(held_pid(), -1);
}

TEST_F(KeepAwakeRecord, StartReadsTheFileAndEvaluatesOnce) {
  on_mains();
  // The unknown key and the single-line layout differ from what saving would produce, so comparing
  // the raw text later shows whether the file was rewritten.
  const std::string text = R"({"whileAgents": true, "keepDisplay": true, "extra": 1})";
  write_text(file(), text);
  start(*m_keep);
  EXPECT_EQ(state(*m_keep)["settings"]["whileAgents"], true);
  EXPECT_EQ(state(*m_keep)["settings"]["keepDisplay"], true);
  // The one event comes from the evaluation at the start; the next one by the clock thread is an
  // hour away.
  EXPECT_EQ(event_count(), 1u);
  EXPECT_EQ(read_text(file()), text); // not written back
}

TEST_F(KeepAwakeRecord, StartKeepsTheDefaultsForABadFile) {
  // Each row prepares the file in a different way before a fresh record starts. The last one puts
  // a folder at the file's path, so opening it as a file can't work either.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"no file", [] {}},
      {"byte-order mark", [this] { write_text(file(), "\xEF\xBB\xBF{\"whileAgents\": true}"); }},
      {"null", [this] { write_text(file(), "null"); }},
      {"duplicate key",
       [this] { write_text(file(), R"({"whileAgents": true, "whileAgents": true})"); }},
      {"a folder", [this] { std::filesystem::create_directories(file()); }},
  };
  for (const auto& [label, prepare] : cases) {
    SCOPED_TRACE(label);
    // Also removes the folder that a row may have created at this path, so rows don't affect each
    // other.
    std::filesystem::remove_all(file());
    prepare();
    auto keep = make();
    start(*keep);
    EXPECT_EQ(state(*keep)["settings"], settings_json(Settings{}));
    // A file that can't be used falls back to the defaults, and the state's error member stays
    // null.
    EXPECT_EQ(state(*keep)["error"], nullptr);
  }
  std::filesystem::remove_all(file());
  auto keep = make();
  start(*keep);
  EXPECT_FALSE(std::filesystem::exists(file())); // no file until the first save
}

TEST_F(KeepAwakeRecord, ClockThreadEvaluatesOnItsOwn) {
  on_mains();
  // Evaluating every 5 ms lets the wait below end quickly.
  auto keep = make(std::chrono::milliseconds(5));
  start(*keep);
  const auto base = event_count();
  on_battery(); // only the clock thread can notice this
  EXPECT_TRUE(wait_until([&] { return event_count() > base; }));

  bool named = false;
  // Linux keeps at most 15 characters of a thread name, so the expected text stops at "cloc";
  // reading comm adds the newline.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    named = named || read_text(task.path() / "comm") == "keep-awake-cloc\n";
  EXPECT_TRUE(named);
  keep.reset(); // stops and joins the thread
}

TEST(KeepAwakeStatusText, PicksTheFirstRuleThatApplies) {
  ScopedEnv tz("TZ", "Europe/Berlin");
  // The text is built from JSON alone, without a record, so the rows can use states that a record
  // would not produce, such as held back and active together.
  auto text = [](const char* state) { return status_text(json::parse(state)); };
  // The rules apply in order: held back, then not active, then the kind of reason. Members of the
  // wrong type don't fail: a numeric name reads as "schedule" and a null end as nothing. An
  // "until" that is fractional or one past the largest signed 64-bit value is treated like null.
  // An unknown kind leaves just "Awake".
  const std::pair<const char*, const char*> cases[] = {
      {R"({"heldBackByBattery": true, "active": true, "reason": {"kind": "agents"}})",
       "Keep awake: waiting for power"},
      {R"({"active": false, "reason": {"kind": "agents"}})", "Sleeps as usual"},
      {R"({})", "Sleeps as usual"},
      {R"({"active": true, "reason": {"kind": "schedule", "name": "Nights", "end": "06:00"}})",
       "Awake \xC2\xB7 Nights until 06:00"},
      {R"({"active": true, "reason": {"kind": "schedule", "name": "", "end": "06:00"}})",
       "Awake \xC2\xB7 schedule until 06:00"},
      {R"({"active": true, "reason": {"kind": "schedule", "name": 5, "end": null}})",
       "Awake \xC2\xB7 schedule until "},
      {R"({"active": true, "reason": {"kind": "agents", "working": 2}})",
       "Awake while agents work"},
      {R"({"active": true, "reason": {"kind": "once", "until": 1717312500000}})",
       "Awake until 09:15"},
      {R"({"active": true, "reason": {"kind": "once", "until": null}})",
       "Awake until you turn it off"},
      {R"({"active": true, "reason": {"kind": "once", "until": 1717312500000.5}})",
       "Awake until you turn it off"},
      {R"({"active": true, "reason": {"kind": "once", "until": 9223372036854775808}})",
       "Awake until you turn it off"},
      {R"({"active": true, "reason": {"kind": "other"}})", "Awake"},
      {R"({"active": true, "reason": null})", "Awake"},
  };
  for (const auto& [state, expected] : cases) {
    SCOPED_TRACE(state);
    EXPECT_EQ(text(state), expected);
  }
}

} // namespace
} // namespace pellmora::keep_awake
