/*
 * Checks how gateway replies are turned into a status record and into the decision to reinstall
 * the background service. The two decision functions get plain JSON, with no process involved.
 * status_now and refresh_gateway_service run against a FakeGateway, whose list of calls shows
 * which commands were made and in which order: status, then service status, then, if needed,
 * service install. Tests for a managing copy set that flag after building the fake and before the
 * call under test.
 */
#include "gateway/gateway_status.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gateway/service_owner.hpp"
#include "tests/unit/child_fakes.hpp"

namespace pellmora::gateway {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeGateway;

TEST(GatewayConnected, ConnectionsDecideThenServer) {
  struct Case {
    json reply;
    bool connected;
  };
  // An array in "connections" decides alone, so an empty one means not connected even beside a
  // server. If it is anything else, such as "many", the server decides, and that must be text that
  // isn't empty.
  const std::vector<Case> cases = {
      {json(), false},
      {json::array({1}), false},
      {json("server"), false},
      {json{{"connections", json::array({json::object()})}}, true},
      {json{{"connections", json::array()}, {"server", "https://a.example"}}, false},
      {json{{"server", "https://a.example"}}, true},
      {json{{"server", ""}}, false},
      {json{{"connections", "many"}, {"server", "https://a.example"}}, true},
      {json{{"connections", nullptr}, {"server", 5}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    EXPECT_EQ(is_connected(c.reply), c.connected);
  }
}

TEST(GatewayReinstall, InstalledServiceThatIsStaleOrStoppedOrAfterAnUpdate) {
  // Paths are compared by component: the doubled and trailing slashes in
  // "/opt/pellmora//pellmora-gateway/" still name this program, while "/OPT/..." is another one
  // and leads to a reinstall.
  const std::filesystem::path own = "/opt/pellmora/pellmora-gateway";
  struct Case {
    json reply;
    // An update forces a reinstall even if the service runs the right program, but it never
    // installs a service that wasn't there.
    bool after_update;
    bool reinstall;
  };
  // "installed" and "running" count only as the boolean true: the text "true" means not installed,
  // and "yes" means stopped. A "binary" that isn't text is passed over for "program". With no path
  // given at all, a running service is left as it is.
  const std::vector<Case> cases = {
      {json{{"installed", true}, {"running", true}, {"binary", own.string()}}, false, false},
      {json{{"installed", true}, {"running", true}, {"binary", "/opt/pellmora//pellmora-gateway/"}},
       false, false},
      {json{{"installed", true}, {"running", true}, {"binary", own.string()}}, true, true},
      {json{{"installed", true}, {"running", true}, {"binary", 3}, {"program", "/other/gw"}}, false,
       true},
      {json{{"installed", true}, {"running", true}, {"execPath", "/OPT/pellmora/pellmora-gateway"}},
       false, true},
      {json{{"installed", true}, {"binary", own.string()}}, false, true},
      {json{{"installed", true}, {"running", "yes"}, {"path", own.string()}}, false, true},
      {json{{"installed", false}, {"running", false}}, true, false},
      {json{{"installed", "true"}}, true, false},
      {json{{"installed", true}, {"running", true}}, true, true},
      {json{{"installed", true}, {"running", true}}, false, false},
      {json(), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump() + (c.after_update ? " after update" : ""));
    EXPECT_EQ(should_reinstall(c.reply, own, c.after_update), c.reinstall);
  }
}

TEST(GatewayStatus, WithoutTheProgramOnlyAvailableFalse) {
  FakeGateway fake;
  // The full text is compared, so no further key may appear, not even a null "error".
  EXPECT_EQ(status_now().dump(), R"({"available":false})");
}

TEST(GatewayStatus, RecordHoldsBothRepliesInSortedOrder) {
  FakeGateway fake;
  fake.install();
  set_manages_service(true);
  fake.answer("status", R"({"running":true,"connections":[]})");
  fake.answer("service-status", R"({"installed":false})");
  // nlohmann's json keeps object keys sorted, which makes this text stable: the status reply was
  // given with "running" first and comes back with "connections" first.
  EXPECT_EQ(status_now().dump(),
            R"({"available":true,"error":null,"managesService":true,)"
            R"("service":{"installed":false},"status":{"connections":[],"running":true}})");
  EXPECT_EQ(fake.calls(), (std::vector<std::string>{"status --json", "service status --json"}));
}

TEST(GatewayStatus, FailedRunsLeaveNullsAndOnlyTheStatusErrorIsKept) {
  FakeGateway fake;
  fake.install();
  // Long enough for the service run to start even on a busy machine; the status run hangs.
  set_time_limit(1500ms);
  fake.mode("status", "hang");
  fake.answer("service-status", "", 1, "service broke\n");
  json record = status_now();
  // Both runs fail here, but only the status message reaches the record; "service broke" shows up
  // just as a null service.
  EXPECT_EQ(record["error"], "The gateway didn't answer within a minute.");
  EXPECT_EQ(record["status"], json());
  EXPECT_EQ(record["service"], json());
  EXPECT_EQ(record["managesService"], false);
  // back() on an empty vector is undefined, so the list is checked first.
  ASSERT_FALSE(fake.calls().empty());
  EXPECT_EQ(fake.calls().back(), "service status --json"); // still made

  // The same fake now answers again. Its empty output on a successful run gives a null status with
  // a null error, so a null status alone doesn't mean failure.
  set_time_limit(5s);
  fake.mode("status", "");
  fake.answer("status", "");
  fake.answer("service-status", R"({"installed":true})");
  record = status_now();
  EXPECT_EQ(record["error"], json());
  EXPECT_EQ(record["status"], json());
  EXPECT_EQ(record["service"], (json{{"installed", true}}));
}

TEST(GatewayRefresh, CopyThatDoesNotManageSaysSoAndRunsNothing) {
  // The message is the same with and without the program, so ownership must be settled before the
  // program is looked for.
  for (bool with_program : {false, true}) {
    SCOPED_TRACE(with_program);
    FakeGateway fake;
    if (with_program)
      fake.install();
    ::testing::internal::CaptureStderr();
    refresh_gateway_service(true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Pellmora: this copy isn't the installed app, so it leaves the gateway's background "
              "service alone.\n");
    EXPECT_TRUE(fake.calls().empty());
  }
}

TEST(GatewayRefresh, ReinstallsOnlyWhenConnectedAndTheServiceNeedsIt) {
  struct Case {
    std::string name;
    std::string status;
    std::string service; // "{own}" stands for this copy's gateway program
    bool after_update;
    std::vector<std::string> calls;
  };
  // The service is asked about only once the status reply shows a connection, which is why "not
  // connected" stops after one call.
  const std::vector<std::string> probe = {"status --json", "service status --json"};
  const std::vector<std::string> reinstall = {"status --json", "service status --json",
                                              "service install --json"};
  // "stopped" has no "running" member, and that is enough to reinstall. "not installed" stays at
  // two calls although it follows an update.
  const std::vector<Case> cases = {
      {"not connected", R"({"connections":[],"server":"https://a"})", "", true, {"status --json"}},
      {"current", R"({"server":"https://a"})",
       R"({"installed":true,"running":true,"binary":"{own}"})", false, probe},
      {"after update", R"({"server":"https://a"})",
       R"({"installed":true,"running":true,"binary":"{own}"})", true, reinstall},
      {"stopped", R"({"connections":[{}]})", R"({"installed":true})", false, reinstall},
      {"other program", R"({"connections":[{}]})",
       R"({"installed":true,"running":true,"binary":1,"program":"/elsewhere"})", false, reinstall},
      {"not installed", R"({"connections":[{}]})", R"({"installed":false})", true, probe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGateway fake;
    auto own = fake.install();
    set_manages_service(true);
    std::string service = c.service;
    // The program's path is known only after install(), so it is filled in here; 5 is the length
    // of "{own}".
    if (auto at = service.find("{own}"); at != std::string::npos)
      service.replace(at, 5, own.string());
    fake.answer("status", c.status);
    fake.answer("service-status", service);
    ::testing::internal::CaptureStderr();
    refresh_gateway_service(c.after_update);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fake.calls(), c.calls);
  }
}

TEST(GatewayRefresh, FailedInstallIsOneLineOnStandardError) {
  FakeGateway fake;
  fake.install();
  set_manages_service(true);
  fake.answer("status", R"({"server":"https://a"})");
  fake.answer("service-status", R"({"installed":true,"running":false})");
  // The reply's "error" is preferred to the stderr text, so "details" must not show up in the
  // line.
  fake.answer("service-install", R"({"error":"systemd said no"})", 1, "details\n");
  ::testing::internal::CaptureStderr();
  refresh_gateway_service(false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Pellmora: couldn't refresh the gateway service: systemd said no\n");
}

TEST(GatewayRefresh, ManagingCopyWithoutTheProgramIsSilent) {
  FakeGateway fake;
  set_manages_service(true);
  ::testing::internal::CaptureStderr();
  // Unlike a copy that doesn't manage the service, this one has nothing to explain and returns
  // without a word.
  refresh_gateway_service(true);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace pellmora::gateway
