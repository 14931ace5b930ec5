/*
 * Answers the time questions behind evaluation: whether a schedule applies now, which reason wins
 * and when a time of day comes next. An instant passes through local_moment to become a weekday
 * and a minute, and choose_reason tests these against the one-off request, the schedules (through
 * covers) and the agent count. next_at goes the other way, from a wall time back to instants, by
 * trying UTC offsets and keeping those that convert back. No state is kept here, but each
 * conversion uses localtime_r, so results depend on the process's time zone.
 */
#include "keep_awake/keep_awake_schedule.hpp"

#include <ctime>

#include <algorithm>
#include <array>
#include <vector>

namespace pellmora::keep_awake {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_space(s.back()))
    s.remove_suffix(1);
  return s;
}

// An unsigned 16-bit decimal: one optional leading "+", then digits only.
std::optional<int> parse_u16(std::string_view s) {
  if (!s.empty() && s.front() == '+')
    s.remove_prefix(1);
  // Catches an empty part as well as a lone "+", so "7:" and "+:30" are refused.
  if (s.empty())
    return std::nullopt;
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so value never exceeds 655359 and a long run of digits cannot
    // overflow the int.
    if (value > 65535)
      return std::nullopt;
  }
  return value;
}

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  // C++ division rounds toward zero, which would put instants before 1970 in the wrong second: -1
  // ms / 1000 gives 0, and the correction makes it -1.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::optional<std::tm> local_tm(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm))
    return std::nullopt;
  return tm;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day falls at the year's end.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Every instant at which the local clock reads `wall` (local date and time written as if
// it were UTC seconds): none in a gap, two when the clocks are set back over it.
std::vector<int64_t> instants_for_wall(int64_t wall) {
  std::vector<int64_t> found;
  // The offsets in force a day either side cover any single clock change.
  for (int64_t probe : {wall - 86400, wall, wall + 86400}) {
    auto tm = local_tm(probe);
    if (!tm)
      continue;
    int64_t candidate = wall - tm->tm_gmtoff;
    auto back = local_tm(candidate);
    // The offset came from a nearby day, so the candidate must convert back to the same wall time.
    // If clocks jump from 02:00 (UTC+1) to 03:00 (UTC+2), 02:30 gives 01:30 UTC, which reads
    // 03:30, and 00:30 UTC, which reads 01:30; both are dropped.
    if (!back || candidate + back->tm_gmtoff != wall)
      continue;
    // Away from a clock change all three probes give the same candidate, which is kept once.
    if (std::find(found.begin(), found.end(), candidate) == found.end())
      found.push_back(candidate);
  }
  return found;
}

} // namespace

std::optional<int> minutes(std::string_view text) {
  text = trim(text);
  auto colon = text.find(':');
  if (colon == std::string_view::npos)
    return std::nullopt;
  auto hour = parse_u16(text.substr(0, colon));
  auto minute = parse_u16(text.substr(colon + 1));
  // "7:5" passes and gives 7 * 60 + 5 = 425, while "24:00" is refused, so a schedule ending at
  // midnight has to say "00:00".
  if (!hour || !minute || *hour > 23 || *minute > 59)
    return std::nullopt;
  return *hour * 60 + *minute;
}

LocalMoment local_moment(int64_t now_ms) {
  LocalMoment moment;
  moment.now_ms = now_ms;
  if (auto tm = local_tm(floor_div(now_ms, 1000))) {
    // tm_wday counts from Sunday = 0, so the shift turns Sunday into 6 and Monday into 0.
    moment.today = (tm->tm_wday + 6) % 7;
    moment.minute = tm->tm_hour * 60 + tm->tm_min;
  }
  return moment;
}

bool covers(const Schedule& schedule, const LocalMoment& moment) {
  if (!schedule.enabled)
    return false;
  auto start = minutes(schedule.start);
  auto end = minutes(schedule.end);
  if (!start || !end)
    return false;
  auto has_day = [&](int day) {
    return std::find(schedule.days.begin(), schedule.days.end(), day) != schedule.days.end();
  };
  const int yesterday = (moment.today + 6) % 7;
  const int n = moment.minute;
  // Equal times mean the whole local day, not an empty window, and nothing carries over into the
  // next morning.
  if (*start == *end)
    return has_day(moment.today);
  if (*start < *end)
    return has_day(moment.today) && *start <= n && n < *end;
  // For 22:00 to 06:00 on Monday (day 0), Tuesday 05:00 has n = 300, below 360, and yesterday = 0,
  // so it is covered; 06:00 itself is not.
  return (has_day(moment.today) && n >= *start) || (has_day(yesterday) && n < *end);
}

std::optional<Why> choose_reason(const Settings& settings, const LocalMoment& moment,
                                 uint64_t working) {
  // A request whose until equals now_ms has already expired; it then falls through to the
  // schedules instead of ending the search.
  if (settings.once && (!settings.once->until || *settings.once->until > moment.now_ms))
    return OnceReason{settings.once->until};
  for (const Schedule& s : settings.schedules) {
    if (covers(s, moment))
      return ScheduleReason{s.id, s.name, s.end};
  }
  if (settings.whileAgents && working > 0)
    return AgentsReason{working};
  return std::nullopt;
}

nlohmann::json why_json(const std::optional<Why>& why) {
  if (!why)
    return nullptr;
  if (auto* once = std::get_if<OnceReason>(&*why))
    return {{"kind", "once"}, {"until", once->until ? nlohmann::json(*once->until) : nullptr}};
  if (auto* s = std::get_if<ScheduleReason>(&*why))
    return {{"kind", "schedule"}, {"id", s->id}, {"name", s->name}, {"end", s->end}};
  const auto& agents = std::get<AgentsReason>(*why);
  return {{"kind", "agents"}, {"working", agents.working}};
}

std::optional<int64_t> next_at(std::string_view text, int64_t now_ms) {
  auto minute = minutes(text);
  if (!minute)
    return std::nullopt;
  auto today = local_tm(floor_div(now_ms, 1000));
  if (!today)
    return std::nullopt;
  const int64_t day0 =
      days_from_civil(int64_t{today->tm_year} + 1900, static_cast<unsigned>(today->tm_mon + 1),
                      static_cast<unsigned>(today->tm_mday));
  // With "09:00" asked for at 10:00, today's instant is not later than now_ms, so k = 1 gives
  // tomorrow's.
  for (int64_t k = 0; k < 3; ++k) {
    const int64_t wall = (day0 + k) * 86400 + int64_t{*minute} * 60;
    auto instants = instants_for_wall(wall);
    if (instants.empty())
      continue; // skipped by the clocks going forward
    const int64_t ms = *std::max_element(instants.begin(), instants.end()) * 1000;
    if (ms > now_ms)
      return ms;
  }
  return std::nullopt;
}

std::optional<std::string> local_hh_mm(int64_t ms) {
  auto tm = local_tm(floor_div(ms, 1000));
  if (!tm)
    return std::nullopt;
  std::array<char, 16> buf{};
  if (std::strftime(buf.data(), buf.size(), "%H:%M", &*tm) == 0)
    return std::nullopt;
  return std::string(buf.data());
}

} // namespace pellmora::keep_awake
