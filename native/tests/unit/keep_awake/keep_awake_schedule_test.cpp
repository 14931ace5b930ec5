/*
 * Checks the time rules behind keep-awake: reading clock text into minutes, deciding whether a
 * weekly schedule covers a moment, ranking the possible reasons, and finding the next occurrence
 * of a local time. Coverage and priority are tested on hand-built moments, so they depend on
 * neither the clock nor the time zone. The calendar tests do depend on the zone and set TZ before
 * they convert anything. The table tests attach each row's label to its failures through
 * SCOPED_TRACE.
 */
#include "keep_awake/keep_awake_schedule.hpp"

#include <gtest/gtest.h>

#include "tests/unit/keep_awake/keep_awake_test_support.hpp"

namespace pellmora::keep_awake {
namespace {

using pellmora::testing::ScopedEnv;

// Values run from 0 for Monday to 6 for Sunday, the numbering used both in a schedule's day list
// and in LocalMoment::today. Reordering the names would shift every case below.
enum Day { Mon, Tue, Wed, Thu, Fri, Sat, Sun };

// Turns a clock time into minutes since midnight: at(Sat, 5, 59) gives 5 * 60 + 59 = 359. The
// instant in milliseconds stays 0 unless a case compares it with the end of a request.
LocalMoment at(int day, int hour, int minute, int64_t now_ms = 0) {
  return LocalMoment{now_ms, day, hour * 60 + minute};
}

Schedule window(std::vector<uint8_t> days, std::string start, std::string end, std::string id = "s",
                bool enabled = true) {
  // The id is copied rather than moved because the name is built from it in the same expression.
  return Schedule{id, "name " + id, std::move(days), std::move(start), std::move(end), enabled};
}

TEST(KeepAwakeMinutes, ReadsHoursAndMinutes) {
  // White space around the whole text is accepted, but not beside the colon. Signs and leading
  // zeros are accepted too, so "+8:+05" is 8 * 60 + 5 = 485. "65536:00" must fail on range; cut
  // down to 16 bits, it would pass as hour 0.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"08:00", 480},
      {"8:0", 480},
      {" 7:05 ", 425},
      {" \t8:00\n", 480},
      {"23:59", 1439},
      {"00:00", 0},
      {"+8:+05", 485},
      {"0008:00005", 485},
      {"24:00", {}},
      {"12:60", {}},
      {"8", {}},
      {"8:", {}},
      {":30", {}},
      {"8:05:00", {}},
      {"8 :05", {}},
      {"8: 05", {}},
      {"-1:00", {}},
      {"", {}},
      {"8:5a", {}},
      {"65536:00", {}},
      {"++8:00", {}},
      {"+:00", {}},
      {"\xEF\xBC\x98:00", {}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(minutes(text), expected);
  }
}

TEST(KeepAwakeSchedule, CoverageFollowsStartEndAndDays) {
  struct Case {
    const char* label;
    Schedule schedule;
    LocalMoment moment;
    bool covered;
  };
  // A window whose start is later than its end runs past midnight and belongs to the day it starts
  // on. Friday's 22:00 to 06:00 therefore covers Saturday 05:59, while Monday 05:00 is uncovered
  // because it would need Sunday in the list.
  const auto weeknights = window({Mon, Tue, Wed, Thu, Fri}, "22:00", "06:00");
  const auto friday_night = window({Fri}, "22:00", "06:00");
  const auto office = window({Wed}, "09:00", "17:00");
  // Equal start and end mean the whole listed day from 00:00 to 23:59, not 24 hours counted from
  // 08:00.
  const auto whole_sunday = window({Sun}, "08:00", "08:00");
  // The start minute is covered and the end minute is not: for the office window, 16:59 (1019) is
  // inside and 17:00 (1020) is outside. Stepping back from Monday must give 6, so a stored day 7
  // matches nothing. Unreadable times cover nothing.
  const Case cases[] = {
      {"overnight morning counts on the day it began", weeknights, at(Sat, 5, 59), true},
      {"morning after a day not in the list", weeknights, at(Mon, 5, 0), false},
      {"overnight evening part", weeknights, at(Fri, 22, 0), true},
      {"before the evening part", weeknights, at(Fri, 21, 59), false},
      {"end minute of the morning", weeknights, at(Sat, 6, 0), false},
      {"friday night: late evening", friday_night, at(Fri, 23, 59), true},
      {"friday night: saturday midnight", friday_night, at(Sat, 0, 0), true},
      {"friday night: friday morning", friday_night, at(Fri, 5, 0), false},
      {"friday night: friday daytime", friday_night, at(Fri, 6, 0), false},
      {"friday night: saturday evening", friday_night, at(Sat, 22, 0), false},
      {"sunday night wraps into monday", window({Sun}, "23:00", "01:00"), at(Mon, 0, 30), true},
      {"plain: start minute", office, at(Wed, 9, 0), true},
      {"plain: last minute", office, at(Wed, 16, 59), true},
      {"plain: end minute", office, at(Wed, 17, 0), false},
      {"plain: before start", office, at(Wed, 8, 59), false},
      {"plain: other day", office, at(Thu, 10, 0), false},
      {"same start and end: start of day", whole_sunday, at(Sun, 0, 0), true},
      {"same start and end: end of day", whole_sunday, at(Sun, 23, 59), true},
      {"same start and end: not overnight", whole_sunday, at(Mon, 0, 0), false},
      {"disabled", window({Wed}, "09:00", "17:00", "s", false), at(Wed, 10, 0), false},
      {"no days", window({}, "00:00", "00:00"), at(Wed, 10, 0), false},
      {"day seven never matches", window({7}, "22:00", "06:00"), at(Mon, 5, 0), false},
      {"loose time 7:5", window({Mon}, "7:5", "8:00"), at(Mon, 7, 5), true},
      {"before loose time 7:5", window({Mon}, "7:5", "8:00"), at(Mon, 7, 4), false},
      {"unreadable start", window({Mon}, "nope", "8:00"), at(Mon, 7, 30), false},
      {"unreadable end", window({Mon}, "7:00", "24:00"), at(Mon, 7, 30), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(covers(c.schedule, c.moment), c.covered);
  }
}

TEST(KeepAwakeSchedule, ReasonPriority) {
  const int64_t now = 1'000'000;
  const auto moment = at(Wed, 10, 0, now);
  // Runs overnight, so at Wednesday 10:00 minute 600 is past the start at 540 and the window
  // covers the moment. The short end text shows that the reason carries the stored spelling, not a
  // normalised one.
  const auto covering_a = window({Wed}, "09:00", "6:0", "a");
  const auto covering_b = window({Wed}, "08:00", "12:00", "b");
  const auto disabled = window({Wed}, "09:00", "17:00", "off", false);

  struct Case {
    const char* label;
    Settings settings;
    uint64_t working;
    std::optional<Why> why;
  };
  auto settings = [](std::optional<Once> once, std::vector<Schedule> schedules, bool agents) {
    Settings s;
    s.once = once;
    s.schedules = std::move(schedules);
    s.whileAgents = agents;
    return s;
  };
  // The order is a running request, then the first covering schedule in list order, then working
  // agents. A request runs only while its end is later than now, so one ending exactly at now
  // gives way to the schedule.
  const Case cases[] = {
      {"until turned off beats a schedule", settings(Once{}, {covering_a}, true), 1, OnceReason{}},
      {"running request", settings(Once{now + 1}, {covering_a}, false), 0, OnceReason{now + 1}},
      {"request ending now no longer counts", settings(Once{now}, {covering_a}, false), 0,
       ScheduleReason{"a", "name a", "6:0"}},
      {"first covering schedule, end as stored", settings({}, {covering_a, covering_b}, true), 2,
       ScheduleReason{"a", "name a", "6:0"}},
      {"disabled schedules are passed over", settings({}, {disabled, covering_b}, false), 0,
       ScheduleReason{"b", "name b", "12:00"}},
      {"agents while agents work", settings({}, {disabled}, true), 2, AgentsReason{2}},
      {"no agents working", settings({}, {}, true), 0, std::nullopt},
      {"agents without whileAgents", settings({}, {}, false), 3, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(choose_reason(c.settings, moment, c.working), c.why);
  }
}

TEST(KeepAwakeSchedule, ReasonJsonForms) {
  // No reason at all is JSON null, whereas a request without an end is an object whose "until" is
  // null. Object keys come out sorted, hence "end" before "id".
  EXPECT_EQ(why_json(std::nullopt), nullptr);
  EXPECT_EQ(why_json(OnceReason{}).dump(), R"({"kind":"once","until":null})");
  EXPECT_EQ(why_json(OnceReason{5}).dump(), R"({"kind":"once","until":5})");
  EXPECT_EQ(why_json(ScheduleReason{"i", "n", "6:0"}).dump(),
            R"({"end":"6:0","id":"i","kind":"schedule","name":"n"})");
  EXPECT_EQ(why_json(AgentsReason{3}).dump(), R"({"kind":"agents","working":3})");
}

TEST(KeepAwakeSchedule, LocalMomentUsesTheLocalCalendar) {
  {
    ScopedEnv tz("TZ", "UTC");
    auto m = local_moment(1704095999000); // Monday 2024-01-01 07:59:59 UTC
    EXPECT_EQ(m.today, Mon);
    EXPECT_EQ(m.minute, 7 * 60 + 59);
    // Negative times must round down to the earlier minute. Rounding toward zero would give
    // Thursday 00:00, the epoch itself.
    auto before_epoch = local_moment(-1); // Wednesday 1969-12-31 23:59:59.999
    EXPECT_EQ(before_epoch.today, Wed);
    EXPECT_EQ(before_epoch.minute, 1439);
  }
  ScopedEnv tz("TZ", "Europe/Berlin");
  auto m = local_moment(1717236000000); // Saturday 2024-06-01 12:00 CEST
  EXPECT_EQ(m.today, Sat);
  EXPECT_EQ(m.minute, 720);
}

TEST(KeepAwakeNextAt, FindsTheNextLocalOccurrence) {
  struct Case {
    const char* label;
    const char* tz;
    const char* text;
    int64_t now;
    std::optional<int64_t> expected;
  };
  // The result is strictly later than now, so asking at exactly 08:00 gives the next day, 86400000
  // ms on. A local time skipped by a clock change moves to the following day. When 02:30 happens
  // twice, the later one is returned, even if now lies before both.
  const Case cases[] = {
      {"a second before: today", "UTC", "08:00", 1704095999000, 1704096000000},
      {"at the minute: tomorrow", "UTC", "08:00", 1704096000000, 1704182400000},
      {"just after: tomorrow", "UTC", "8:0", 1704096000001, 1704182400000},
      {"not a time", "UTC", "25:00", 1704095999000, std::nullopt},
      {"Berlin: day before spring-forward, ordinary time is 23 hours away", "Europe/Berlin",
       "08:00", 1711785600000, 1711864800000},
      {"Berlin: skipped time skips that day", "Europe/Berlin", "02:30", 1711796400000,
       1711931400000},
      {"Berlin: repeated time gives the second occurrence", "Europe/Berlin", "02:30", 1729936800000,
       1729992600000},
      {"Berlin: between the two occurrences, the second", "Europe/Berlin", "02:30", 1729989900000,
       1729992600000},
      {"New York: skipped time skips that day", "America/New_York", "02:15", 1710003600000,
       1710137700000},
      {"New York: repeated time gives the second occurrence", "America/New_York", "01:30",
       1730563200000, 1730615400000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedEnv tz("TZ", c.tz);
    EXPECT_EQ(next_at(c.text, c.now), c.expected);
  }
}

TEST(KeepAwakeNextAt, LocalTimeOfDayText) {
  ScopedEnv tz("TZ", "Europe/Berlin");
  EXPECT_EQ(local_hh_mm(1717312500000), "09:15");
  // This instant is the second 02:30 of the October night, after Berlin's clocks went back; the
  // text alone doesn't tell the two apart.
  EXPECT_EQ(local_hh_mm(1729992600000), "02:30");
}

} // namespace
} // namespace pellmora::keep_awake
