/*
 * Checks how one run of the gateway program becomes a JSON reply or a message for the user. The
 * first tests hand text and made-up wait statuses straight to the parsing functions. The later
 * ones go through run_gateway with a FakeGateway, which is told beforehand what a command prints
 * or how it ends, and is asked afterwards what it was called with. The fake is built first, and
 * installed unless the missing program is the point of the test.
 */
#include "gateway/gateway_runner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gateway/tool_path.hpp"
#include "tests/unit/child_fakes.hpp"

namespace pellmora::gateway {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeGateway;

// Long enough for a shell to start its sleeper and note its pid even on a busy machine.
constexpr auto kSleeperLimit = std::chrono::milliseconds(1500);

TEST(GatewayReply, FindsTheWholeOutputOrTheLastJsonLine) {
  struct Case {
    std::string out;
    std::optional<json> reply;
  };
  // The whole text is tried as JSON first, so any kind of value may answer there. Failing that,
  // lines are tried from the last one upwards: "{broken" doesn't parse, so {"first": 1} above it
  // is the reply.
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"not json at all\n", std::nullopt},
      {"  {\"a\": 1}  \n", json{{"a", 1}}},
      {"[1,\n 2,\n 3]\n", json{1, 2, 3}},
      {"\"just a string\"", json("just a string")},
      {"42", json(42)},
      {"log one\nlog two\n{\"ok\": true}\n", json{{"ok", true}}},
      {"{\"first\": 1}\r\n{broken\r\n", json{{"first", 1}}},
      {"{\"a\": 1} and more", std::nullopt},
      {"{\"a\": 1}\n[2]\nplain\n", json{{"a", 1}}}, // lines must begin with "{"
      {"\xC2\xA0{\"nbsp\": 1}\xC2\xA0", json{{"nbsp", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(find_reply(c.out), c.reply);
  }
}

TEST(GatewayReply, FailureWordingPrefersErrorThenStderrThenExitStatus) {
  struct Case {
    std::optional<json> reply;
    std::string err;
    // Laid out as waitpid gives it: the exit code is in the second byte, so 2 << 8 is exit status
    // 2. The low seven bits hold a signal, and 0x80 marks a core dump.
    int wait_status;
    std::string message;
  };
  // An "error" member wins as soon as it is text, even empty text. The number 7 isn't, so the last
  // stderr line that isn't blank is used, trimmed to "real reason".
  const std::vector<Case> cases = {
      {json{{"error", "Token rejected."}}, "some stderr\n", 1 << 8, "Token rejected."},
      {json{{"error", ""}}, "ignored\n", 1 << 8, ""},
      {json{{"error", 7}}, "warming up\n  real reason  \n\n \n", 1 << 8, "real reason"},
      {std::nullopt, "", 2 << 8, "The gateway stopped (exit status: 2)."},
      {json{1, 2}, " \n", SIGKILL, "The gateway stopped (signal: 9 (SIGKILL))."},
      {std::nullopt, "", SIGSEGV | 0x80,
       "The gateway stopped (signal: 11 (SIGSEGV) (core dumped))."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(failure_message(c.reply, c.err, child::Exit::from_wait_status(c.wait_status)),
              c.message);
  }
}

TEST(GatewayReply, SuccessfulRunHandsBackAReplyEvenWithAnErrorMember) {
  // Exit status 0 alone makes this a success, so "error" stays ordinary data for the caller.
  child::Finished finished{"{\"error\": \"soft\"}", "", child::Exit::from_wait_status(0)};
  auto outcome = outcome_of(finished);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, (json{{"error", "soft"}}));
}

TEST(GatewayRunner, MissingProgramOrAFolderOfThatNameStartsNothing) {
  FakeGateway fake;
  auto missing = run_gateway({"status", "--json"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "This build of Pellmora doesn't include the gateway.");
  // A folder passes a plain existence check, so the lookup has to ask for the kind of file too.
  std::filesystem::create_directory(fake.dir() / "pellmora-gateway");
  EXPECT_FALSE(gateway_binary());
  EXPECT_EQ(run_gateway({"status", "--json"}).error(),
            "This build of Pellmora doesn't include the gateway.");
}

TEST(GatewayRunner, FileThatMayNotRunFailsToStart) {
  FakeGateway fake;
  auto file = fake.install();
  // Without an execute bit the file is still found, so the failure comes from starting it and has
  // its own message.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  auto outcome = run_gateway({"status", "--json"});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "Couldn't start the gateway: Permission denied (os error 13)");
}

TEST(GatewayRunner, AnswersTheReplyAndHandsTheToolPathOn) {
  FakeGateway fake;
  fake.install();
  fake.answer("status", "starting\n{\"running\": true}\n");
  auto outcome = run_gateway({"status", "--json"});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, (json{{"running", true}}));
  EXPECT_EQ(fake.calls(), std::vector<std::string>{"status --json"});
  EXPECT_EQ(fake.file("status.path"), tool_path());
}

TEST(GatewayRunner, NoReadableReplyIsNullOnSuccess) {
  FakeGateway fake;
  fake.install();
  fake.answer("status", "");
  // Comparing with a bare json() holds only for an outcome that has a value, so this checks
  // success and null at once.
  EXPECT_EQ(run_gateway({"status", "--json"}), json());
  fake.answer("status", "\xFF\xFE{\"a\":1}\n");
  EXPECT_EQ(run_gateway({"status", "--json"}), json());
}

TEST(GatewayRunner, FailedRunsGiveTheirMessage) {
  FakeGateway fake;
  fake.install();
  fake.answer("connect", "{\"error\": \"That token was revoked.\"}\n", 1, "noise\n");
  EXPECT_EQ(run_gateway({"connect", "--json"}).error(), "That token was revoked.");

  fake.answer("disconnect", "", 3, "first\nno such connection\n\n");
  EXPECT_EQ(run_gateway({"disconnect", "--json"}).error(), "no such connection");

  fake.answer("status", "", 2);
  EXPECT_EQ(run_gateway({"status", "--json"}).error(), "The gateway stopped (exit status: 2).");

  fake.mode("claude-where", "signal 9");
  EXPECT_EQ(run_gateway({"claude-where", "--json"}).error(),
            "The gateway stopped (signal: 9 (SIGKILL)).");
}

TEST(GatewayRunner, TimeLimitKillsAndReapsTheRun) {
  FakeGateway fake;
  fake.install();
  set_time_limit(kSleeperLimit);
  fake.mode("status", "hang");
  // The wording is fixed: it says a minute although the limit here is 1.5 seconds.
  EXPECT_EQ(run_gateway({"status", "--json"}).error(),
            "The gateway didn't answer within a minute.");
  pid_t sleeper = testing::read_pid(fake.dir() / "status.pid");
  // Without a real pid the next check would tell nothing about the sleeper.
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(testing::process_gone(sleeper));
}

TEST(GatewayRunner, GrandchildHoldingTheOutputEndsAtTheLimit) {
  FakeGateway fake;
  fake.install();
  set_time_limit(kSleeperLimit);
  // This reply is complete and valid, yet the run still times out, because the output has no end
  // while the grandchild holds it open.
  fake.answer("status", "{\"running\": true}\n");
  fake.mode("status", "grandchild");
  EXPECT_EQ(run_gateway({"status", "--json"}).error(),
            "The gateway didn't answer within a minute.");
  pid_t sleeper = testing::read_pid(fake.dir() / "status.pid");
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(testing::process_gone(sleeper));
}

TEST(GatewayRunner, SecretInputGoesOverStandardInput) {
  FakeGateway fake;
  fake.install();
  fake.answer("connect", "{}");
  // Arguments can be read in the process list, so the token travels as the second parameter and
  // must arrive byte for byte, newline included.
  auto outcome = run_gateway({"connect", "--token-stdin", "--json"}, "pc_secret\n");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(fake.file("connect.stdin"), "pc_secret\n");
}

} // namespace
} // namespace pellmora::gateway
