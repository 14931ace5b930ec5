/*
 * Feeds JSON snapshots and gateway records to the functions that turn them into the tray's status
 * text, tooltip, working count and gateway flags. Many rows carry missing or mistyped values,
 * which must fall back to a default and not throw. The tooltip is built from a summary, so a
 * change in the summary's wording reaches it too.
 */
#include "tray/tray_summary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellmora::tray {
namespace {

using nlohmann::json;

// Builds a snapshot that passes the sign-in and connection rules, so a row needs only the fields
// it is about. Keys in `more` replace the defaults, as in the offline row; it must be an object,
// because update() throws on other types.
json signed_in(json more = json::object()) {
  json snapshot = {{"signedIn", true}, {"connection", "online"}};
  snapshot.update(more);
  return snapshot;
}

TEST(TraySummary, FollowsTheRulesInOrder) {
  struct Case {
    const char* name;
    json snapshot;
    Summary want;
  };
  // The first matching rule wins: sign-in, which needs a real boolean true, then offline, then
  // things that need the user, then working agents, then all good. The number in a Summary is the
  // waiting count alone: 1 to approve, 1 mention and 2 to-dos give 1, and offline gives 0 even
  // with 3 waiting.
  const std::vector<Case> cases = {
      {"initial snapshot",
       {{"signedIn", false}, {"connection", "connecting"}},
       {"Not signed in", 0, kProblem}},
      {"signedIn as a string", {{"signedIn", "true"}}, {"Not signed in", 0, kProblem}},
      {"signedIn as 1", {{"signedIn", 1}}, {"Not signed in", 0, kProblem}},
      {"not an object", json::array({1, 2}), {"Not signed in", 0, kProblem}},
      {"null", json(), {"Not signed in", 0, kProblem}},
      {"offline whatever the counts",
       signed_in({{"connection", "offline"}, {"waiting", 3}, {"working", 2}}),
       {"Can't reach the server", 0, kProblem}},
      {"connecting goes on to the counts",
       signed_in({{"connection", "connecting"}, {"mentions", 2}}),
       {"Needs you \u00b7 2 mentions", 0, kNeedsYou}},
      {"missing connection goes on",
       {{"signedIn", true}, {"workspaceName", "Acme"}},
       {"All good \u00b7 Acme", 0, kFine}},
      {"all three needs",
       signed_in({{"waiting", 1}, {"mentions", 1}, {"todosAttention", 2}}),
       {"Needs you \u00b7 1 to approve, 1 mention, 2 to-dos", 1, kNeedsYou}},
      {"only mentions",
       signed_in({{"mentions", 3}}),
       {"Needs you \u00b7 3 mentions", 0, kNeedsYou}},
      {"one to-do", signed_in({{"todosAttention", 1}}), {"Needs you \u00b7 1 to-do", 0, kNeedsYou}},
      {"waiting wins over working",
       signed_in({{"waiting", 4}, {"working", 2}}),
       {"Needs you \u00b7 4 to approve", 4, kNeedsYou}},
      {"counts that are not whole non-negative numbers",
       signed_in({{"waiting", 2.0},
                  {"mentions", "2"},
                  {"todosAttention", -1},
                  {"working", true},
                  {"workspaceName", "Acme"}}),
       {"All good \u00b7 Acme", 0, kFine}},
      {"one agent, no workspace name",
       signed_in({{"working", 1}}),
       {"1 agent working \u00b7 Pellmora", 0, kFine}},
      {"two agents",
       signed_in({{"working", 2}, {"workspaceName", "Acme"}}),
       {"2 agents working \u00b7 Acme", 0, kFine}},
      {"workspace name not a string",
       signed_in({{"workspaceName", 7}}),
       {"All good \u00b7 Pellmora", 0, kFine}},
      {"empty workspace name is kept",
       signed_in({{"workspaceName", ""}}),
       {"All good \u00b7 ", 0, kFine}},
      {"huge count",
       signed_in({{"waiting", 18446744073709551615ull}}),
       {"Needs you \u00b7 18446744073709551615 to approve", 18446744073709551615ull, kNeedsYou}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summarize(c.snapshot), c.want) << summarize(c.snapshot).text;
  }
}

TEST(TraySummary, TooltipNamesTheProgramAndTheStatus) {
  EXPECT_EQ(tooltip(summarize({{"signedIn", false}})), "Pellmora \u00b7 Not signed in");
}

// A count stored as a float is refused even when whole, so 2.0 gives 0 where 2 gives 2. A snapshot
// that isn't an object also gives 0.
TEST(TraySummary, WorkingHereReadsOnlyNonNegativeWholeNumbers) {
  struct Case {
    json snapshot;
    uint64_t want;
  };
  const std::vector<Case> cases = {
      {{{"workingHere", 2}}, 2},       {{{"workingHere", 0}}, 0},   {{{"workingHere", -3}}, 0},
      {{{"workingHere", 1.5}}, 0},     {{{"workingHere", 2.0}}, 0}, {{{"workingHere", "2"}}, 0},
      {{{"workingHere", nullptr}}, 0}, {json::object(), 0},         {json("x"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snapshot.dump());
    EXPECT_EQ(working_here(c.snapshot), c.want);
  }
}

TEST(TrayGatewayFlags, ReadOnlyTheExactShapes) {
  struct Case {
    const char* name;
    json local;
    GatewayFlags want;
  };
  const json connected = {{"connections", json::array({{{"server", "https://a"}}})}};
  // The flags in order: at least one connection, running, installed, and managesService being
  // exactly false. A missing managesService or a 0 leaves the last one unset. Rows without
  // `available` still report their connection. In the mistyped row, connections is an object with
  // one member, which doesn't count.
  const std::vector<Case> cases = {
      {"before the first read", json(), {}},
      {"gateway absent", {{"available", false}}, {}},
      {"connected, installed, managed",
       {{"available", true},
        {"managesService", true},
        {"status", connected},
        {"service", {{"installed", true}}}},
       {true, false, true, false}},
      {"managesService false",
       {{"managesService", false}, {"status", connected}, {"service", {{"installed", true}}}},
       {true, false, true, true}},
      {"managesService not a boolean counts as not false",
       {{"managesService", 0}, {"status", connected}},
       {true, false, false, false}},
      {"running",
       {{"status", {{"running", true}, {"connections", json::array()}}}},
       {false, true, false, false}},
      {"mistyped parts",
       {{"status", {{"running", "yes"}, {"connections", {{"a", 1}}}}},
        {"service", {{"installed", 1}}}},
       {}},
      {"status not an object", {{"status", "fine"}, {"service", json::array()}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gateway_flags(c.local), c.want);
  }
}

} // namespace
} // namespace pellmora::tray
