/*
 * Checks how the tray menu is built from a summary, the gateway flags and the keep-awake state,
 * and how a chosen entry becomes a keep-awake request. The two halves meet in the entry ids: those
 * that build_menu gives to the submenu are the ones awake_request understands. Times are
 * milliseconds since 1970 in UTC, but "tomorrow" is judged by the local date, so the label tests
 * fix the time zone first.
 */
#include "tray/tray_menu.hpp"

#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "keep_awake/keep_awake.hpp"
#include "keep_awake/keep_awake_schedule.hpp"

namespace pellmora::tray {
namespace {

using keep_awake::Once;

// A readable outline of a menu: one line per entry, "-" for separators, "!" marks a
// disabled entry, submenu entries indented.
std::vector<std::string> outline(const Menu& menu, const std::string& indent = "") {
  std::vector<std::string> out;
  for (const auto& e : menu) {
    switch (e.kind) {
    case MenuEntry::Kind::Separator:
      out.push_back(indent + "-");
      break;
    case MenuEntry::Kind::Submenu: {
      out.push_back(indent + "[" + e.text + "]");
      // Children follow their title with two more spaces of indent, so a test can compare a nested
      // menu as one flat list.
      for (auto& line : outline(e.children, indent + "  "))
        out.push_back(line);
      break;
    }
    case MenuEntry::Kind::Item:
      out.push_back(indent + (e.enabled ? "" : "!") + e.id + " " + e.text);
      break;
    }
  }
  return out;
}

// The last field says that nothing is keeping the computer awake, which disables "Turn off"; the
// first test passes true and gets it enabled.
const KeepAwakeView kAwake{"Sleeps as usual", "Until 08:00", false};

// Sets TZ for the life of the value.
class Zone {
public:
  explicit Zone(const char* tz) {
    // The text is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    if (const char* old = getenv("TZ"))
      m_old = old;
    setenv("TZ", tz, 1);
    // Makes the C library take up the new TZ now; not every local time function is bound to look
    // at it again.
    tzset();
  }
  ~Zone() {
    // An unset TZ must be unset again, since an empty TZ is not the same as none.
    if (m_old)
      setenv("TZ", m_old->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::optional<std::string> m_old;
};

TEST(TrayMenu, EveryEntryInOrderForANeedsYouSummary) {
  const Summary summary{"Needs you \u00b7 1 to approve", 1, kNeedsYou};
  const GatewayFlags flags{true, true, true, false};
  const KeepAwakeView awake{"Awake until 17:00", "Until tomorrow 08:00", true};
  const std::vector<std::string> want = {
      "!status Needs you \u00b7 1 to approve",
      "waiting Review 1 waiting for your OK\u2026",
      "-",
      "panel Open panel",
      "open Open Pellmora",
      "pause Pause agents on this computer",
      "[Keep awake]",
      "  !awake-status Awake until 17:00",
      "  -",
      "  awake-60 For 1 hour",
      "  awake-240 For 4 hours",
      "  awake-morning Until tomorrow 08:00",
      "  awake-on Until I turn it off",
      "  -",
      "  awake-off Turn off",
      "  awake-settings Keep-awake settings\u2026",
      "-",
      "quit Quit Pellmora",
  };
  EXPECT_EQ(outline(build_menu(summary, flags, awake)), want);
}

TEST(TrayMenu, NoWaitingEntryWithoutWaitingItemsAndTurnOffFollowsTheRequest) {
  // The picture kind is still kNeedsYou, but the count is 0: the count, not the kind, decides
  // whether the "waiting" entry appears.
  const Menu menu = build_menu({"Needs you \u00b7 3 mentions", 0, kNeedsYou}, {}, kAwake);
  auto lines = outline(menu);
  EXPECT_EQ(lines[0], "!status Needs you \u00b7 3 mentions");
  EXPECT_EQ(lines[1], "-");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "  !awake-off Turn off"), 1);
}

TEST(TrayMenu, PauseOrResumeByTheGatewayFlags) {
  struct Case {
    const char* name;
    GatewayFlags flags;
    const char* want; // the entry between "open" and the submenu, or nullptr
  };
  // Going by the case names, the second flag is running and the third installed. Pausing needs an
  // installed gateway, running or not; resuming needs one that is neither installed nor running.
  // The last flag, or a first flag of false, removes the entry in both situations.
  const std::vector<Case> cases = {
      {"nothing known", {}, nullptr},
      {"connected and installed", {true, true, true, false}, "pause"},
      {"installed but not running still pauses", {true, false, true, false}, "pause"},
      {"not managed", {true, false, true, true}, nullptr},
      {"not installed, not running", {true, false, false, false}, "resume"},
      {"not installed but running", {true, true, false, false}, nullptr},
      {"not installed, not managed", {true, false, false, true}, nullptr},
      {"no connections", {false, false, true, false}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Menu menu = build_menu({"All good \u00b7 A", 0, kFine}, c.flags, kAwake);
    ASSERT_GE(menu.size(), 5u);
    // With nothing waiting, the menu starts with status, separator, panel and open, so index 4 is
    // either pause or resume, or already the keep-awake submenu.
    const MenuEntry& after_open = menu[4];
    if (c.want) {
      EXPECT_EQ(after_open.id, c.want);
      EXPECT_EQ(after_open.text, std::string(c.want) == "pause" ? "Pause agents on this computer"
                                                                : "Resume agents on this computer");
    } else {
      EXPECT_EQ(after_open.kind, MenuEntry::Kind::Submenu);
    }
  }
}

TEST(TrayMenu, MorningLabelByTheLocalDate) {
  Zone zone("UTC");
  // Friday 2024-05-31 in UTC.
  const int64_t day = 1717113600000;
  const int64_t minute = 60'000;
  struct Case {
    const char* name;
    int64_t now;
    const char* want;
  };
  // At exactly 08:00 the next 08:00 is a full day away, so the label already says tomorrow. At
  // 00:01 the date has changed, and the same morning is simply "08:00" again.
  const std::vector<Case> cases = {
      {"07:59", day + (7 * 60 + 59) * minute, "Until 08:00"},
      {"08:00 exactly", day + 8 * 60 * minute, "Until tomorrow 08:00"},
      {"23:59", day + (23 * 60 + 59) * minute, "Until tomorrow 08:00"},
      {"00:01", day + minute, "Until 08:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(morning_label(keep_awake::next_at("08:00", c.now), c.now), c.want);
  }
  // With no next morning to compare, the label falls back to the plain form.
  EXPECT_EQ(morning_label(std::nullopt, day), "Until 08:00");
}

TEST(TrayMenu, MorningLabelUsesTheLocalZone) {
  // 22:00 UTC is already 08:00 the next day in Brisbane (UTC+10).
  Zone zone("Australia/Brisbane");
  const int64_t utc_2200 = 1717113600000 + 22 * 3'600'000LL;
  EXPECT_EQ(morning_label(keep_awake::next_at("08:00", utc_2200), utc_2200),
            "Until tomorrow 08:00");
  // 21:00 UTC is 07:00 in Brisbane, so 08:00 is still to come on the same local day. Judged in
  // UTC, the next 08:00 would fall on the following date, so this case shows that the local zone
  // is used.
  const int64_t utc_2100 = utc_2200 - 3'600'000;
  EXPECT_EQ(morning_label(keep_awake::next_at("08:00", utc_2100), utc_2100), "Until 08:00");
}

TEST(TrayMenu, AwakeRequests) {
  const int64_t t = 1'000'000;
  const int64_t morning = 5'000'000;
  using Request = std::optional<std::optional<Once>>;
  // The outer optional says whether the id is a keep-awake request at all; the inner one is empty
  // for turning off. A Once with a time ends then, here 1,000,000 + 3,600,000 = 4,600,000, and a
  // Once without a time lasts until it is turned off.
  EXPECT_EQ(awake_request("awake-60", t, morning), Request(Once{t + 3'600'000}));
  EXPECT_EQ(awake_request("awake-240", t, morning), Request(Once{t + 14'400'000}));
  EXPECT_EQ(awake_request("awake-morning", t, morning), Request(Once{morning}));
  // With no morning known, the request has no end time instead of being dropped.
  EXPECT_EQ(awake_request("awake-morning", t, std::nullopt), Request(Once{std::nullopt}));
  EXPECT_EQ(awake_request("awake-on", t, morning), Request(Once{std::nullopt}));
  // "Turn off" is a request too: none.
  const Request off = awake_request("awake-off", t, morning);
  ASSERT_TRUE(off.has_value());
  EXPECT_FALSE(off->has_value());
  // The "awake-" prefix alone isn't enough: the status line and the settings entry share it but
  // ask for no change.
  for (const char* other : {"awake-status", "awake-settings", "quit", "awake-", ""}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(awake_request(other, t, morning).has_value());
  }
}

} // namespace
} // namespace pellmora::tray
