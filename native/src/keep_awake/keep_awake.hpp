#pragma once
// Keep-awake: holds the computer awake for a one-off period, during weekly schedules
// or while agents work here, held back on battery when so set. The managed record,
// the evaluation, its clock thread, the commands and the tray's status line.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "keep_awake/keep_awake_platform.hpp"
#include "keep_awake/keep_awake_schedule.hpp"
#include "keep_awake/keep_awake_settings.hpp"

namespace pellmora::keep_awake {

inline constexpr const char* kWhy = "Pellmora: keeping this computer awake for your agents";
inline constexpr const char* kStateEvent = "keep-awake:state";

// What the record reads from the outside world; tests replace these.
struct Options {
  std::function<int64_t()> now; // milliseconds since the Unix epoch; system clock if empty
  std::filesystem::path power_root = platform::kPowerSupplyRoot;
  std::string inhibitor = "systemd-inhibit"; // looked up through PATH unless it has a slash
  std::chrono::milliseconds period{30000};   // between evaluations of the clock thread
};

// The running inhibitor and the keepDisplay value it was taken with.
struct HeldInhibitor {
  platform::Hold hold;
  bool keep_display = false;
};

// The managed record. Each of the first four parts has its own lock, held only for a
// copy, the hold decision or a swap. The only nesting is error inside hold.
class KeepAwake {
public:
  KeepAwake();
  explicit KeepAwake(Options options);
  // Stops the clock thread, then drops any hold.
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  std::mutex settings_lock;
  Settings settings; // saved under settings_lock
  std::mutex hold_lock;
  std::optional<HeldInhibitor> hold;
  std::mutex status_lock;
  nlohmann::json status; // last published status; null until the first evaluation
  std::mutex error_lock;
  std::optional<std::string> error; // last failure to start the inhibitor
  std::atomic<uint64_t> working{0}; // agents working on this computer

  const Options options;

private:
  friend void start(KeepAwake&);
  void run_clock();

  std::mutex m_clock_lock;
  std::condition_variable m_clock_wake;
  bool m_stopping = false;
  std::thread m_clock;
};

// Start-up: reads "keep-awake.json" (a missing or rejected file keeps the defaults),
// evaluates once and starts the "keep-awake-clock" thread.
void start(KeepAwake& keep);

// Decides whether to hold the computer awake and why, takes, keeps, renews or drops the
// inhibitor, and when the published status changed sends "keep-awake:state" to all
// windows and refreshes the tray. Runs on any thread; takes no lock across the event.
void evaluate(KeepAwake& keep);

// The keep-awake state record (sorted keys).
nlohmann::json state(KeepAwake& keep);

// Exit step: drops the hold, if any; nothing else changes.
void release(KeepAwake& keep);

// Whether a one-off request is stored (an expired one not yet removed counts).
bool once_on(KeepAwake& keep);

// Stores the one-off request (none clears it), saves, evaluates, answers the state.
result<nlohmann::json> set_once(KeepAwake& keep, std::optional<Once> once);

// The next local occurrence of "HH:MM" after the record's clock reads now.
std::optional<int64_t> next_at(KeepAwake& keep, std::string_view text);

// Stores the number of agents working here; evaluates when it changed.
void set_working(KeepAwake& keep, uint64_t working);

// Checks that every schedule has readable times and days 0 to 6; the first failure's
// message, naming the schedule.
result<> check_schedules(const std::vector<Schedule>& schedules);

// Command "keep_awake_state" is state(). Command "keep_awake_set"": `settings` is the command's
// argument as the page sent it.
result<nlohmann::json> set(KeepAwake& keep, const nlohmann::json& settings);
// Command "keep_awake_once".
result<nlohmann::json> once(KeepAwake& keep, std::optional<int64_t> until, bool off);

// The tray's one-line keep-awake status.
std::string menu_status(KeepAwake& keep);
// The same, from a keep-awake state record.
std::string status_text(const nlohmann::json& state);

// The published status: what decides whether "keep-awake:state" is sent.
nlohmann::json published_status(bool active, const std::optional<Why>& why, bool held_back,
                                std::optional<bool> on_battery);

} // namespace pellmora::keep_awake
