/*
 * Decides from the settings, the time, the power source and the number of working agents whether
 * the computer should stay awake, and holds or drops a sleep inhibitor to match. evaluate() is the
 * centre: start(), the clock thread and the functions that change settings or the working count
 * lead to it. It stores a status record, and windows and the tray are told when that record
 * changes. Settings, hold, status and error each have their own lock; error_lock is taken inside
 * hold_lock, never the other way round.
 */
#include "keep_awake/keep_awake.hpp"

#include <pthread.h>

#include <cstdio>
#include <limits>
#include <system_error>

#include "core/text.hpp"
#include "shell/events.hpp"
#include "tray/tray.hpp"

namespace pellmora::keep_awake {
namespace {

int64_t now_ms(const KeepAwake& keep) {
  if (keep.options.now)
    return keep.options.now();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void set_error(KeepAwake& keep, std::optional<std::string> error) {
  std::lock_guard lock(keep.error_lock);
  keep.error = std::move(error);
}

// Called with hold_lock held. Drops, keeps, renews or takes the inhibitor.
void decide_hold(KeepAwake& keep, bool wanted, bool keep_display) {
  auto& slot = keep.hold;
  // An inhibitor that ended by itself is dropped first. Otherwise the comparison further down
  // would take it for a match and never replace it.
  if (slot && !slot->hold.running()) {
    slot.reset();
    if (wanted)
      std::fputs("Pellmora: the sleep inhibitor ended by itself; starting it again\n", stderr);
  }
  if (!wanted) {
    slot.reset();
    set_error(keep, std::nullopt);
    return;
  }
  if (slot && slot->keep_display == keep_display)
    return;
  slot.reset(); // the old inhibitor ends before a new one starts
  // A failed take leaves the slot empty, so the next evaluation tries again as long as the hold is
  // wanted.
  auto taken = platform::Hold::take(keep_display, kWhy, keep.options.inhibitor);
  if (taken) {
    slot.emplace(HeldInhibitor{std::move(*taken), keep_display});
    set_error(keep, std::nullopt);
  } else {
    std::fprintf(stderr, "Pellmora: couldn't keep the computer awake: %s\n", taken.error().c_str());
    set_error(keep, taken.error());
  }
}

const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  // The shared null gives a reference to return when the key is missing, so calls can be nested
  // without checks in between. Any other result refers into object, which must outlive it.
  static const nlohmann::json null;
  if (!object.is_object())
    return null;
  auto it = object.find(key);
  return it == object.end() ? null : *it;
}

bool is_true(const nlohmann::json& value) {
  return value.is_boolean() && value.get<bool>();
}

std::string quoted_name(const Schedule& s) {
  return "\"" + s.name + "\"";
}

} // namespace

KeepAwake::KeepAwake() : KeepAwake(Options{}) {}

KeepAwake::KeepAwake(Options opts) : options(std::move(opts)) {}

// The flag is set under the lock, so the clock can't test it and then miss the wake-up. join()
// waits for an evaluation in progress, which still uses this object.
KeepAwake::~KeepAwake() {
  {
    std::lock_guard lock(m_clock_lock);
    m_stopping = true;
  }
  m_clock_wake.notify_all();
  if (m_clock.joinable())
    m_clock.join();
}

// The name has 16 characters and pthread_setname_np() refuses more than 15, so it becomes
// "keep-awake-cloc".
void KeepAwake::run_clock() {
  // The kernel keeps 15 characters of a thread's name.
  pthread_setname_np(pthread_self(), std::string("keep-awake-clock").substr(0, 15).c_str());
  std::unique_lock lock(m_clock_lock);
  // wait_for() returns false when a period has passed, which leads to an evaluation, and true once
  // m_stopping is set. The lock is released during the evaluation, so the destructor can set the
  // flag meanwhile.
  while (!m_clock_wake.wait_for(lock, options.period, [this] { return m_stopping; })) {
    lock.unlock();
    evaluate(*this);
    lock.lock();
  }
}

void start(KeepAwake& keep) {
  // A missing, unreadable or rejected file keeps the defaults, without a message.
  if (auto path = saved_at()) {
    if (auto text = platform::read_whole_file(*path)) {
      if (auto read = settings_from_text(*text)) {
        std::lock_guard lock(keep.settings_lock);
        keep.settings = std::move(*read);
      }
    }
  }
  evaluate(keep);
  // A second call reads the file and evaluates again but keeps the running clock; assigning over a
  // joinable std::thread would terminate the program.
  if (keep.m_clock.joinable())
    return;
  try {
    keep.m_clock = std::thread([&keep] { keep.run_clock(); });
  } catch (const std::system_error&) {
    // Without the clock, evaluations still follow every settings and agent change.
  }
}

void evaluate(KeepAwake& keep) {
  const LocalMoment moment = local_moment(now_ms(keep));
  Settings settings;
  {
    std::lock_guard lock(keep.settings_lock);
    auto& once = keep.settings.once;
    // A request ends at its time, not after it: an until equal to now is dropped. One without
    // until never expires here.
    if (once && once->until && *once->until <= moment.now_ms) {
      once.reset();
      (void)save(saved_at(), keep.settings); // the request is gone in memory either way
    }
    settings = keep.settings;
  }
  const std::optional<bool> power = platform::on_battery(keep.options.power_root);
  const uint64_t working = keep.working.load();

  const std::optional<Why> why = choose_reason(settings, moment, working);
  // An unknown power source is not equal to true, so it holds nothing back. When held_back is
  // true, the reason is still published although no inhibitor is wanted.
  const bool held_back = why && settings.onlyOnPower && power == true;
  const bool wanted = why && !held_back;
  {
    std::lock_guard lock(keep.hold_lock);
    decide_hold(keep, wanted, settings.keepDisplay);
  }
  bool active;
  {
    std::lock_guard lock(keep.hold_lock);
    active = keep.hold.has_value();
  }

  nlohmann::json status = published_status(active, why, held_back, power);
  bool changed;
  {
    std::lock_guard lock(keep.status_lock);
    changed = status != keep.status;
    keep.status = std::move(status);
  }
  // Clock ticks that change nothing end here, without an event or a tray refresh. state() takes
  // status_lock itself, so it can be called only after the block above has released it.
  if (!changed)
    return;
  try {
    events::emit_all(kStateEvent, state(keep));
  } catch (...) {
    // A window that cannot be told now learns the state from its next command.
  }
  tray::refresh();
}

nlohmann::json published_status(bool active, const std::optional<Why>& why, bool held_back,
                                std::optional<bool> on_battery) {
  return {{"active", active},
          {"heldBackByBattery", held_back},
          {"onBattery", on_battery ? nlohmann::json(*on_battery) : nlohmann::json(nullptr)},
          {"reason", why_json(why)}};
}

// The locks are taken one after another, not together, so the parts may come from slightly
// different moments.
nlohmann::json state(KeepAwake& keep) {
  nlohmann::json status;
  {
    std::lock_guard lock(keep.status_lock);
    status = keep.status;
  }
  Settings settings;
  {
    std::lock_guard lock(keep.settings_lock);
    settings = keep.settings;
  }
  nlohmann::json error = nullptr;
  {
    std::lock_guard lock(keep.error_lock);
    if (keep.error)
      error = *keep.error;
  }
  return {{"active", is_true(member(status, "active"))},
          {"error", error},
          {"heldBackByBattery", is_true(member(status, "heldBackByBattery"))},
          {"onBattery", member(status, "onBattery")},
          {"platform", "linux"},
          {"reason", member(status, "reason")},
          {"settings", settings_json(settings)},
          {"workingHere", keep.working.load()}};
}

// Settings and status stay as they are, so a later evaluate() takes the inhibitor again if there
// is still a reason.
void release(KeepAwake& keep) {
  std::lock_guard lock(keep.hold_lock);
  keep.hold.reset();
}

bool once_on(KeepAwake& keep) {
  std::lock_guard lock(keep.settings_lock);
  return keep.settings.once.has_value();
}

result<nlohmann::json> set_once(KeepAwake& keep, std::optional<Once> once) {
  {
    // Holding settings_lock through the save keeps two changes from reaching the file in another
    // order than memory. It must be free again before evaluate(), which takes it too.
    std::lock_guard lock(keep.settings_lock);
    keep.settings.once = once;
    if (auto saved = save(saved_at(), keep.settings); !saved)
      return fail(saved.error());
  }
  evaluate(keep);
  return state(keep);
}

std::optional<int64_t> next_at(KeepAwake& keep, std::string_view text) {
  return next_at(text, now_ms(keep));
}

void set_working(KeepAwake& keep, uint64_t working) {
  // exchange() hands back the old count, so repeating the same number causes no evaluation.
  if (keep.working.exchange(working) != working)
    evaluate(keep);
}

result<> check_schedules(const std::vector<Schedule>& schedules) {
  for (const Schedule& s : schedules) {
    if (!minutes(s.start) || !minutes(s.end))
      return fail(quoted_name(s) + " needs a start and an end time.");
    // An empty list starts as false and is refused. Days run from 0 to 6, so {1, 7} fails at 7.
    bool days_ok = !s.days.empty();
    for (uint8_t day : s.days)
      days_ok = days_ok && day <= 6;
    if (!days_ok)
      return fail(quoted_name(s) + " needs at least one day.");
  }
  return {};
}

result<nlohmann::json> set(KeepAwake& keep, const nlohmann::json& settings) {
  // Parsing and checking come before the lock, so a rejected request leaves the current settings
  // and the file untouched.
  auto parsed = settings_from_json(settings);
  if (!parsed)
    return fail(fill("invalid args `settings` for command `keep_awake_set`: {}", parsed.error()));
  if (auto checked = check_schedules(parsed->schedules); !checked)
    return fail(checked.error());
  {
    std::lock_guard lock(keep.settings_lock);
    keep.settings = std::move(*parsed);
    if (auto saved = save(saved_at(), keep.settings); !saved)
      return fail(saved.error());
  }
  evaluate(keep);
  return state(keep);
}

result<nlohmann::json> once(KeepAwake& keep, std::optional<int64_t> until, bool off) {
  if (off)
    return set_once(keep, std::nullopt);
  return set_once(keep, Once{until});
}

std::string menu_status(KeepAwake& keep) {
  return status_text(state(keep));
}

std::string status_text(const nlohmann::json& state) {
  // This is asked first because nothing is active while held back, so the next test would answer
  // "Sleeps as usual".
  if (is_true(member(state, "heldBackByBattery")))
    return "Keep awake: waiting for power";
  if (!is_true(member(state, "active")))
    return "Sleeps as usual";
  const nlohmann::json& reason = member(state, "reason");
  const nlohmann::json& kind = member(reason, "kind");
  if (kind == "schedule") {
    const nlohmann::json& name = member(reason, "name");
    const nlohmann::json& end = member(reason, "end");
    std::string shown = name.is_string() ? name.get<std::string>() : "";
    if (shown.empty())
      shown = "schedule";
    return fill("Awake \xC2\xB7 {} until {}", shown,
                end.is_string() ? end.get<std::string>() : std::string());
  }
  if (kind == "agents")
    return "Awake while agents work";
  if (kind == "once") {
    const nlohmann::json& until = member(reason, "until");
    std::optional<std::string> at;
    // An unsigned value above the int64_t maximum can't be converted faithfully, so it gets the
    // open-ended text, as a missing or null until does.
    if (until.is_number_integer() &&
        (!until.is_number_unsigned() ||
         until.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())))
      at = local_hh_mm(until.get<int64_t>());
    return at ? "Awake until " + *at : "Awake until you turn it off";
  }
  return "Awake";
}

} // namespace pellmora::keep_awake
