#pragma once
// Keep-awake's time maths: times of day, schedule coverage, the reason to stay awake,
// and the next local occurrence of a time of day. Local time follows TZ (tzset).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "keep_awake/keep_awake_settings.hpp"

namespace pellmora::keep_awake {

// "HH:MM" (white space around it allowed, leading "+" and zeros allowed) as the minute
// of the day, 0 to 1439.
std::optional<int> minutes(std::string_view text);

// The present moment as evaluation sees it, in the computer's local time.
struct LocalMoment {
  int64_t now_ms = 0; // milliseconds since the Unix epoch
  int today = 0;      // 0 = Monday .. 6 = Sunday
  int minute = 0;     // local hour * 60 + local minute
};

LocalMoment local_moment(int64_t now_ms);

// Whether an enabled schedule covers the moment; overnight schedules count their
// morning part on the day on which they began.
bool covers(const Schedule& schedule, const LocalMoment& moment);

// Why the computer is to be held awake.
struct OnceReason {
  std::optional<int64_t> until;
  bool operator==(const OnceReason&) const = default;
};
struct ScheduleReason {
  std::string id, name, end;
  bool operator==(const ScheduleReason&) const = default;
};
struct AgentsReason {
  uint64_t working = 0;
  bool operator==(const AgentsReason&) const = default;
};
using Why = std::variant<OnceReason, ScheduleReason, AgentsReason>;

// First rule that applies: a running one-off request, the first covering schedule in
// list order, agents at work (when whileAgents is on).
std::optional<Why> choose_reason(const Settings& settings, const LocalMoment& moment,
                                 uint64_t working);

nlohmann::json why_json(const std::optional<Why>& why);

// The next instant strictly after now_ms at which the local clock reads the given time,
// looking at today and the next two days. A time skipped by a clock change does not
// count that day; a time that occurs twice gives the later occurrence.
std::optional<int64_t> next_at(std::string_view text, int64_t now_ms);

// Local "HH:MM" of an instant, or nothing when the instant cannot be represented.
std::optional<std::string> local_hh_mm(int64_t ms);

} // namespace pellmora::keep_awake
