/*
 * Runs the gateway commands against a fake program that records each argument line and plays back
 * prepared output, so the tests check both the answer and the exact runs in their order. Bad input
 * is refused without running the program. A successful connect, disconnect or keep-running ends by
 * reading status and service status for the returned record. Whether the service is also installed
 * or removed depends on shared state set through set_manages_service, so tests that need it on
 * switch it on after making the fake.
 */
#include "gateway/gateway_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gateway/service_owner.hpp"
#include "tests/unit/child_fakes.hpp"

namespace pellmora::gateway {
namespace {

using nlohmann::json;
using testing::FakeGateway;
using Calls = std::vector<std::string>;

const std::string kToken = "pc_" + std::string(20, 'A'); // 23 bytes, the shortest

TEST(GatewayChecks, ServerAddress) {
  struct Case {
    std::string server;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"https://team.example", true},
      {"http://", true},
      {"http://localhost:8080/x?y=1", true},
      {"https://caf\xC3\xA9.example", true},
      {"http://" + std::string(2041, 'a'), true}, // 2048 bytes
      {"http://" + std::string(2042, 'a'), false},
      {"HTTPS://team.example", false},
      {"ftp://team.example", false},
      {"https://team.example ", false},
      {"https://team\n.example", false},
      {"https://team\xC2\xA0.example", false},     // no-break space
      {"https://team\xE2\x80\xA8.example", false}, // line separator
      {"https://team\xC2\x85.example", false},     // next line (a C1 control)
      {"https://team\x7F.example", false},
      {"https://team\xFF.example", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    EXPECT_EQ(valid_server(c.server), c.ok);
  }
}

// A token is pc_ followed by 20 to 200 ASCII letters, digits, dashes or underscores, counted in
// bytes. The accented case is 3 + 18 + 2 = 23 bytes long, so it fails on its characters and not on
// its length.
TEST(GatewayChecks, ComputerToken) {
  struct Case {
    std::string token;
    bool ok;
  };
  const std::vector<Case> cases = {
      {kToken, true},
      {"pc_" + std::string(200, 'z'), true}, // 203 bytes
      {"pc_" + std::string(19, 'A'), false}, // 22 bytes
      {"pc_" + std::string(201, 'z'), false},
      {"pc_aZ09-_" + std::string(14, 'x'), true},
      {"PC_" + std::string(20, 'A'), false},
      {"pd_" + std::string(20, 'A'), false},
      {"pc-" + std::string(20, 'A'), false},
      {"pc_" + std::string(19, 'A') + ".", false},
      {"pc_" + std::string(18, 'A') + "\xC3\xA9", false},
      {"pc_" + std::string(19, 'A') + " ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(valid_token(c.token), c.ok);
  }
}

// Names have 1 to 64 ASCII letters, digits, dots, dashes or underscores and must start with a
// letter or digit, so a name passed after --distro can't look like an option itself.
TEST(GatewayChecks, DistroName) {
  struct Case {
    std::string distro;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"Ubuntu-24.04", true},
      {"a", true},
      {"9lives_x", true},
      {std::string(64, 'd'), true},
      {std::string(65, 'd'), false},
      {"", false},
      {".hidden", false},
      {"-flag", false},
      {"_under", false},
      {"two words", false},
      {"caf\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distro);
    EXPECT_EQ(valid_distro(c.distro), c.ok);
  }
}

// Reading comes before checking: with the address nope and no token, the missing token is
// reported. Only when both are strings is the address judged, and then the token. An array has no
// keys, so it reads as a missing server.
TEST(GatewayConnect, ArgumentsAreReadInOrderBeforeAnyCheck) {
  FakeGateway fake;
  fake.install();
  struct Case {
    json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {json::object(), "invalid args `server` for command `gateway_connect`: missing required key"},
      {json::array(), "invalid args `server` for command `gateway_connect`: missing required key"},
      {json{{"server", 42}, {"token", kToken}},
       "invalid args `server` for command `gateway_connect`: invalid type: number, expected a "
       "string"},
      {json{{"server", "nope"}},
       "invalid args `token` for command `gateway_connect`: missing required key"},
      {json{{"server", "nope"}, {"token", "nope"}}, "That isn't a server address."},
      {json{{"server", "https://a.example"}, {"token", "nope"}}, "That isn't a computer token."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(gateway_connect(c.args).error(), c.error);
  }
  EXPECT_TRUE(fake.calls().empty());
}

TEST(GatewayConnect, NotManagingConnectsAndReadsTheStatus) {
  FakeGateway fake;
  fake.install();
  set_manages_service(false);
  fake.answer("status", R"({"connections":[{"connected":true}]})");
  auto record = gateway_connect({{"server", "https://a.example"}, {"token", kToken}});
  ASSERT_TRUE(record) << record.error();
  // The nested braces build an array holding one object, the same shape as the fake's status
  // answer.
  EXPECT_EQ((*record)["status"], (json{{"connections", {{{"connected", true}}}}}));
  EXPECT_EQ((*record)["managesService"], false);
  EXPECT_EQ(fake.calls(), (Calls{"connect --server https://a.example --token-stdin --json",
                                 "status --json", "service status --json"}));
  // The token never appears among the arguments.
  EXPECT_EQ(fake.file("connect.stdin"), kToken + "\n");
}

TEST(GatewayConnect, ManagingInstallsTheServiceAndItsFailureIsTheAnswer) {
  FakeGateway fake;
  fake.install();
  set_manages_service(true);
  auto record = gateway_connect({{"server", "https://a.example"}, {"token", kToken}});
  ASSERT_TRUE(record) << record.error();
  // The install runs after the connect and before status is read, so the record describes the
  // state it leaves behind.
  EXPECT_EQ(fake.calls(),
            (Calls{"connect --server https://a.example --token-stdin --json",
                   "service install --json", "status --json", "service status --json"}));

  // The fake exits with 1 and writes only to stderr, whose text becomes the error without its
  // newline.
  fake.answer("service-install", "", 1, "no user session bus\n");
  EXPECT_EQ(gateway_connect({{"server", "https://a.example"}, {"token", kToken}}).error(),
            "no user session bus");

  // A failed run can also explain itself through an error field in its JSON on stdout. The install
  // is still set to fail here, so the answer shows that a failed connect is reported first.
  fake.answer("connect", R"({"error":"The server didn't accept that token."})", 1);
  EXPECT_EQ(gateway_connect({{"server", "https://a.example"}, {"token", kToken}}).error(),
            "The server didn't accept that token.");
}

TEST(GatewayConnect, WithoutTheProgram) {
  FakeGateway fake;
  EXPECT_EQ(gateway_connect({{"server", "https://a.example"}, {"token", kToken}}).error(),
            "This build of Pellmora doesn't include the gateway.");
}

TEST(GatewayDisconnect, PicksTokenOrServerOrRefuses) {
  struct Case {
    json args;
    std::optional<std::string> run; // the disconnect run, or nothing when refused
    std::string error;
  };
  // A token takes precedence: with a good one the server isn't even checked, and a bad one is
  // refused without falling back to the server. Null counts as absent. A server that fails the
  // address check gets the same answer as none at all, not the address error that connect gives.
  const std::vector<Case> cases = {
      {{{"token", kToken}, {"server", "not a server"}},
       "disconnect --token " + kToken + " --json",
       ""},
      {{{"token", "bad"}, {"server", "https://a.example"}},
       std::nullopt,
       "That isn't a computer token."},
      {{{"token", ""}, {"server", "https://a.example"}},
       "disconnect --server https://a.example --json",
       ""},
      {{{"server", "https://a.example"}}, "disconnect --server https://a.example --json", ""},
      {{{"token", ""}, {"server", ""}}, std::nullopt, "Say which connection to stop."},
      {json::object(), std::nullopt, "Say which connection to stop."},
      {{{"token", nullptr}, {"server", nullptr}}, std::nullopt, "Say which connection to stop."},
      {{{"server", "ftp://a.example"}}, std::nullopt, "Say which connection to stop."},
      {{{"token", 5}},
       std::nullopt,
       "invalid args `token` for command `gateway_disconnect`: invalid type: number, expected a "
       "string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    FakeGateway fake;
    fake.install();
    auto outcome = gateway_disconnect(c.args);
    if (c.run) {
      ASSERT_TRUE(outcome) << outcome.error();
      EXPECT_EQ(fake.calls(), (Calls{*c.run, "status --json", "service status --json"}));
    } else {
      EXPECT_EQ(outcome.error(), c.error);
      EXPECT_TRUE(fake.calls().empty());
    }
  }
}

TEST(GatewayDisconnect, ManagingUninstallsOnlyWhenNoConnectionIsLeft) {
  // The first status run decides whether the service goes; the last two runs build the record,
  // which is why status shows up twice even when the service stays.
  const Calls uninstall = {"disconnect --token " + kToken + " --json", "status --json",
                           "service uninstall --json", "status --json", "service status --json"};
  const Calls keep = {"disconnect --token " + kToken + " --json", "status --json", "status --json",
                      "service status --json"};
  struct Case {
    std::string status;
    int code;
    Calls calls;
  };
  // When a connections list is there, its length decides: an empty one removes the service
  // although server is set, and [{}] keeps it. Without a list, the server field decides. A failed
  // status leaves the question open, so the service is kept.
  const std::vector<Case> cases = {
      {R"({"connections":[],"server":"https://a"})", 0, uninstall},
      {R"({"server":"https://a"})", 0, keep},
      {R"({"server":""})", 0, uninstall},
      {"", 0, uninstall},
      {R"({"connections":[{}]})", 0, keep},
      {"", 1, keep}, // status failed: the message is dropped and the service stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status + " exit " + std::to_string(c.code));
    FakeGateway fake;
    fake.install();
    set_manages_service(true);
    // One prepared answer serves both status runs, so in the last case the record's status fails
    // as well and the disconnect still succeeds.
    fake.answer("status", c.status, c.code);
    auto outcome = gateway_disconnect({{"token", kToken}});
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(fake.calls(), c.calls);
  }
}

// The disconnect itself has gone through by then, yet the caller gets the uninstall's error and no
// record.
TEST(GatewayDisconnect, FailedUninstallIsTheAnswer) {
  FakeGateway fake;
  fake.install();
  set_manages_service(true);
  fake.answer("status", R"({"connections":[]})");
  fake.answer("service-uninstall", R"({"error":"couldn't stop it"})", 1);
  EXPECT_EQ(gateway_disconnect({{"token", kToken}}).error(), "couldn't stop it");
}

TEST(GatewayKeepRunning, RefusedWhenNotManagingAndNothingRuns) {
  FakeGateway fake;
  fake.install();
  EXPECT_EQ(gateway_keep_running().error(), std::string(kNotInstalledApp));
  EXPECT_EQ(std::string(kNotInstalledApp).size(), 160u);
  EXPECT_TRUE(fake.calls().empty());

  // The same call goes through once the app manages the service, so that setting alone caused the
  // refusal.
  set_manages_service(true);
  auto record = gateway_keep_running();
  ASSERT_TRUE(record) << record.error();
  EXPECT_EQ(fake.calls(),
            (Calls{"service install --json", "status --json", "service status --json"}));
}

TEST(GatewayStatusCommand, AnswersTheRecord) {
  FakeGateway fake;
  // A missing program isn't an error here: the record just says it isn't available. Comparing the
  // result with a plain value also requires that it holds one.
  EXPECT_EQ(gateway_status(), (json{{"available", false}}));
  fake.install();
  fake.answer("status", R"({"running":true})");
  auto record = gateway_status();
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["status"], (json{{"running", true}}));
}

TEST(GatewayClaudeWhere, BuildsTheArgumentVectorInOrder) {
  struct Case {
    json args;
    std::string run;
  };
  // A choice turns the query into set followed by the choice. --distro is passed on only with wsl,
  // so Ubuntu is dropped for auto and Debian when the choice is null; --quick follows if true and
  // --json comes last.
  const std::vector<Case> cases = {
      {{{"quick", false}}, "claude-where --json"},
      {{{"choice", "wsl"}, {"distro", "Ubuntu"}, {"quick", true}},
       "claude-where set wsl --distro Ubuntu --quick --json"},
      {{{"choice", "auto"}, {"distro", "Ubuntu"}, {"quick", false}},
       "claude-where set auto --json"},
      {{{"choice", "wsl"}, {"quick", false}}, "claude-where set wsl --json"},
      {{{"choice", nullptr}, {"distro", "Debian"}, {"quick", true}}, "claude-where --quick --json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    FakeGateway fake;
    fake.install();
    fake.answer("claude-where", R"({"supported":true,"selected":"auto"})");
    auto reply = gateway_claude_where(c.args);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(*reply, (json{{"supported", true}, {"selected", "auto"}}));
    EXPECT_EQ(fake.calls(), Calls{c.run});
  }
}

TEST(GatewayClaudeWhere, ChecksChoiceThenDistroAfterReadingAllArguments) {
  FakeGateway fake;
  fake.install();
  struct Case {
    json args;
    std::string error;
  };
  // All three arguments are read before either check, so a missing quick hides a bad choice. Then
  // the choice is judged, then the distro, even when the choice is auto or absent and the distro
  // wouldn't be passed on. Choices are case-sensitive: Auto is refused.
  const std::vector<Case> cases = {
      {{{"choice", "WSL"}, {"distro", "-bad"}},
       "invalid args `quick` for command `gateway_claude_where`: missing required key"},
      {{{"choice", "Auto"}, {"distro", "-bad"}, {"quick", false}},
       "That isn't a place Claude Code can run."},
      {{{"choice", ""}, {"quick", false}}, "That isn't a place Claude Code can run."},
      {{{"choice", "auto"}, {"distro", "-bad"}, {"quick", false}}, "That isn't a WSL distro name."},
      {{{"distro", ""}, {"quick", false}}, "That isn't a WSL distro name."},
      {{{"quick", "yes"}},
       "invalid args `quick` for command `gateway_claude_where`: invalid type: string, expected a "
       "boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(gateway_claude_where(c.args).error(), c.error);
  }
  EXPECT_TRUE(fake.calls().empty());

  fake.answer("claude-where", "", 1, "wsl.exe not found\n");
  EXPECT_EQ(gateway_claude_where({{"quick", true}}).error(), "wsl.exe not found");
}

TEST(OpenInClaudeCode, ChecksInOrderThenDeclinesHere) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  testing::write_file(dir / "file", "");
  // This folder exists, so in the last case only the tab in its name can be the cause of the
  // refusal.
  std::filesystem::create_directory(dir / "tab\there");
  const std::string id36 = "0123456789abcdefABCDEF-0123456789abc";
  const std::string decline =
      "Opening a terminal works on macOS and Windows. Copy the command instead.";
  struct Case {
    std::string mode, session, cwd;
    std::optional<std::string> runtime;
    std::string error;
  };
  // The session id is judged before the mode, and the mode before the folder, as the two open
  // cases with a missing folder show. An id has 6 to 36 hex digits or dashes, the runtime is codex
  // or not given, and the folder must be an absolute path to an existing directory without a tab
  // in it. Input that passes everything still ends in an error, the one that says to copy the
  // command.
  const std::vector<Case> cases = {
      {"resume", id36, folder, std::nullopt, decline},
      {"attach", "abcdef", folder, "codex", decline},
      {"resume", "abcde", folder, std::nullopt, "That isn't a session id."},
      {"resume", id36 + "0", folder, std::nullopt, "That isn't a session id."},
      {"resume", "abcdefg", folder, std::nullopt, "That isn't a session id."},
      {"resume", "abc_def", folder, std::nullopt, "That isn't a session id."},
      {"resume", "abc def", folder, std::nullopt, "That isn't a session id."},
      {"open", "abc_def", "/missing", std::nullopt, "That isn't a session id."},
      {"open", "abcdef", "/missing", std::nullopt, "Unknown way to open the session."},
      {"Resume", "abcdef", folder, std::nullopt, "Unknown way to open the session."},
      {"resume", "abcdef", folder, "Codex", "Unknown way to open the session."},
      {"resume", "abcdef", folder, "claude", "Unknown way to open the session."},
      {"resume", "abcdef", "relative/folder", std::nullopt,
       "The session's folder isn't on this computer."},
      {"resume", "abcdef", (dir / "file").string(), std::nullopt,
       "The session's folder isn't on this computer."},
      {"resume", "abcdef", folder + "/missing", std::nullopt,
       "The session's folder isn't on this computer."},
      {"resume", "abcdef", (dir / "tab\there").string(), std::nullopt,
       "The session's folder isn't on this computer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.session + " " + c.cwd);
    EXPECT_EQ(open_in_claude_code(c.mode, c.session, c.cwd, c.runtime).error(), c.error);
  }
}

} // namespace
} // namespace pellmora::gateway
