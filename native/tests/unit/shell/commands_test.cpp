/*
 * Drives the shell's command table and the dispatcher in front of it. Table tests check names,
 * kinds and lookup; most others use a fixture that fills a store with the records the commands
 * read, points the environment at it and sends invocations through `dispatch`. Each invocation
 * carries a responder that fulfils a promise, so a test waits on a future in the same way whether
 * the answer comes at once or from a task. Fake paths and a fixed clock keep the answers
 * independent of the machine.
 */
#include "shell/commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/app_icon.hpp"
#include "desktop/updates.hpp"
#include "keep_awake/keep_awake.hpp"
#include "layer/managed.hpp"
#include "shell/paths.hpp"
#include "shell/screen_marks.hpp"
#include "tests/unit/shell_test_support.hpp"
#include "tray/tray_state.hpp"
#include "wsl/wsl_computer.hpp"

namespace pellmora::commands {
namespace {

using json = nlohmann::json;
using shell_testing::ScopedEnv;
using shell_testing::TempDir;

// While `handled` is false the outcome keeps its "no answer" text, because nothing has replied.
struct Answer {
  bool handled = false;
  result<json> outcome = fail("no answer");
};

// The records the commands use, a private configuration folder, and calls that wait for
// their answer, from the main thread or a task alike.
class Registry : public ::testing::Test {
protected:
  // The clock is fixed so that keep-awake answers don't change with the real time. The power
  // folder and the inhibitor program are replaced too, so these tests don't use the machine's own.
  Registry() {
    m_store.manage<tray::TrayState>();
    m_store.manage<updates::Pending>();
    keep_awake::Options options;
    options.now = [] { return std::int64_t{1'700'000'000'000}; };
    options.power_root = m_dir.path() / "power";
    options.inhibitor = std::string(PELLMORA_FAKES_DIR) + "/systemd-inhibit";
    m_store.manage<keep_awake::KeepAwake>(std::move(options));
    m_store.manage<wsl_computer::Holds>();
    m_env.store = &m_store;
    // The fixture never creates this `bin` folder, so no gateway program is found beside the
    // executable. The gateway tests below depend on that.
    paths::override_executable_dir(m_dir.path() / "bin");
  }
  // The override is set through a free function and would outlive the fixture. It is cleared here,
  // before the members are destroyed and the temporary folder it points into is removed.
  ~Registry() override { paths::override_executable_dir({}); }

  // Sends one command and waits for its reply. The result has three forms: not handled, handled
  // with the command's own outcome, or handled with "timed out".
  Answer call(std::string name, json args = json::object()) {
    // The promise is shared because the responder may still be called after a timeout has made
    // this function return; its own copy of the pointer keeps the promise alive.
    auto answered = std::make_shared<std::promise<result<json>>>();
    auto future = answered->get_future();
    layer::Invocation invocation;
    invocation.command = name;
    invocation.responder = layer::Responder::capture(
        [answered](result<json> outcome) { answered->set_value(std::move(outcome)); });
    // The arguments are given the responder as well, so it has to be set before this line; the
    // other way round they would receive an empty one.
    invocation.args = layer::Args(name, std::move(args), invocation.responder);
    Answer answer;
    answer.handled = dispatch(m_env, std::move(invocation));
    // Nobody is going to reply to a name that wasn't handled, so waiting on the future would only
    // use up the whole limit.
    if (!answer.handled)
      return answer;
    // A hang guard only: every command here answers at once or after a quick task.
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      answer.outcome = fail("timed out");
      return answer;
    }
    answer.outcome = future.get();
    return answer;
  }

  // Uses EXPECT rather than ASSERT because gtest's fatal checks can't be used in a function that
  // returns a value. An unexpected success returns an empty text, which then also fails the
  // caller's comparison.
  std::string error_of(std::string name, json args = json::object()) {
    auto answer = call(std::move(name), std::move(args));
    EXPECT_TRUE(answer.handled);
    EXPECT_FALSE(answer.outcome.has_value());
    return answer.outcome ? std::string() : answer.outcome.error();
  }

  // On an error this returns JSON null, which is also the right answer of some commands. The
  // recorded failure is what keeps such a test from passing.
  json value_of(std::string name, json args = json::object()) {
    auto answer = call(std::move(name), std::move(args));
    EXPECT_TRUE(answer.handled);
    if (!answer.outcome) {
      ADD_FAILURE() << answer.outcome.error();
      return nullptr;
    }
    return *answer.outcome;
  }

  // The order of these members matters. `m_config` reads `m_dir` when it is built, and both exist
  // before the constructor creates any records. Destruction runs backwards, so the variable is
  // restored before the folder goes and the store outlives the pointer in `m_env`.
  TempDir m_dir;
  ScopedEnv m_config{"XDG_CONFIG_HOME", (m_dir.path() / "config").string()};
  layer::ManagedStore m_store;
  Env m_env;
};

// A command added, removed or moved between the loop and a task must change the list and the
// totals here: 29 and 15 make 44.
TEST(CommandTable, HoldsTheFortyFourCommandsTwentyNineOnTheLoopAndFifteenTasks) {
  const std::set<std::string_view> tasks = {
      "update_check",       "update_install",       "gateway_status",        "gateway_connect",
      "gateway_disconnect", "gateway_keep_running", "gateway_claude_where",  "wsl_run_script",
      "wsl_keepalive",      "speech_status",        "speech_download_model", "speech_delete_model",
      "speech_transcribe",  "gateway_pause",        "gateway_resume"};
  std::set<std::string_view> names;
  std::size_t ui = 0;
  for (const auto& command : table()) {
    SCOPED_TRACE(std::string(command.name));
    EXPECT_TRUE(names.insert(command.name).second) << "listed twice";
    // Comparing the two truth values catches both mistakes: a listed name that isn't a task, and a
    // task that isn't listed.
    EXPECT_EQ(command.kind == Kind::Task, tasks.contains(command.name));
    EXPECT_TRUE(command.body);
    if (command.kind == Kind::Ui)
      ++ui;
    // Compares addresses, so the lookup must return the table's own entry and not merely one with
    // the same name.
    EXPECT_EQ(find(command.name), &command);
  }
  EXPECT_EQ(names.size(), 44u);
  EXPECT_EQ(ui, 29u);
}

// Counts the names of each length. The shortest is `app_icon` with 8 characters and the longest
// `window_controls_compact` with 23; none has 9 or 11. A new name of 9, 11 or 24 characters fails
// here, and so does an eleventh name of one length.
TEST(CommandTable, NamesHaveOnlyTheLengthsTheLookupExpects) {
  std::set<std::size_t> lengths;
  std::size_t longest_bucket = 0;
  for (std::size_t n = 0; n <= 30; ++n) {
    std::size_t in_bucket = 0;
    for (const auto& command : table())
      in_bucket += command.name.size() == n;
    if (in_bucket)
      lengths.insert(n);
    longest_bucket = std::max(longest_bucket, in_bucket);
  }
  const std::set<std::size_t> expected = {8, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
  EXPECT_EQ(lengths, expected);
  EXPECT_EQ(longest_bucket, 10u);
}

// Some of these have a length that real names have, such as "App_icon" with 8 characters or
// "gateway_status\n" with 15, so only comparing the characters rejects them. Others, such as
// "app_ico" with 7, already differ in length.
TEST_F(Registry, NamesThatAreNotExactlyACommandAreNotHandled) {
  for (const char* name :
       {"App_icon", "APP_ICON", "app_icon ", " app_icon", "app_ico", "app_icons", "", "plugin:x",
        "tray_stat", "window_controls_compact_", "gateway_status\n"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(find(name), nullptr);
    EXPECT_FALSE(call(name).handled);
  }
  // The explicit length of 9 keeps the null character in the view. Without it the view would end
  // at the null and be the valid name `app_icon`.
  EXPECT_EQ(find(std::string_view("app_icon\0", 9)), nullptr);
}

TEST_F(Registry, MissingOrMistypedArgumentsGetTheBridgesErrorAndRunNothing) {
  // A value other than 0 makes it visible if the command stored something despite the error. The
  // variable is global, so it is set back to 0 afterwards for other tests.
  app_icon::CURRENT.store(2);
  EXPECT_EQ(error_of("set_app_icon"),
            "invalid args `name` for command `set_app_icon`: command set_app_icon missing "
            "required key name");
  EXPECT_EQ(app_icon::CURRENT.load(), 2);
  EXPECT_EQ(value_of("app_icon"), "paper");
  app_icon::CURRENT.store(0);

  struct Case {
    const char* command;
    json args;
    const char* key;
  };
  // Null counts as mistyped for a required key, as `contents` shows. The two `id` cases lie just
  // outside an unsigned 32-bit number: -1 is below 0, and 4294967296 is one more than the largest
  // value.
  const std::vector<Case> cases = {
      {"set_app_icon", {{"name", 3}}, "name"},
      {"play_sound", {{"name", "message"}}, "volume"},
      {"play_sound", {{"volume", 0.5}}, "name"},
      {"save_download", {{"name", "a.txt"}, {"contents", nullptr}}, "contents"},
      {"window_controls_compact", json::object(), "compact"},
      {"window_controls_compact", {{"compact", "yes"}}, "compact"},
      {"login_item_set", {{"on", 1}}, "on"},
      {"screen_marks_show", {{"id", -1}}, "id"},
      {"screen_marks_show", {{"id", 4294967296}}, "id"},
      {"open_in_claude_code", {{"session", "abc123"}, {"cwd", "/"}}, "mode"},
      {"open_in_claude_code", {{"mode", "resume"}, {"session", "abc123"}}, "cwd"},
      {"tray_set_state", json::object(), "snapshot"},
      {"tray_size_panel", {{"height", "tall"}}, "height"},
      {"tray_set_close_to_tray", json::object(), "on"},
      {"keep_awake_set", json::object(), "settings"},
      {"keep_awake_once", {{"until", "soon"}}, "until"},
      {"keep_awake_once", {{"off", "yes"}}, "off"},
      {"update_install", json::object(), "onProgress"},
      {"speech_download_model", {{"model", "base"}, {"progress", 5}}, "progress"},
      {"wsl_run_script", {{"distro", "Ubuntu"}, {"script", "#!/bin/sh"}}, "runId"},
      {"gateway_claude_where", {{"choice", "wsl"}}, "quick"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    const std::string error = error_of(c.command, c.args);
    // Only the start is compared, because it is the same for a missing and a mistyped key while
    // the rest of the text may differ.
    EXPECT_TRUE(error.starts_with(std::string("invalid args `") + c.key + "` for command `" +
                                  c.command + "`"))
        << error;
  }
}

TEST_F(Registry, ArgumentsAreReadInTheDocumentedOrder) {
  // Both missing: the first in order is the one named.
  EXPECT_TRUE(error_of("dev_notify").starts_with("invalid args `title`"));
  EXPECT_TRUE(error_of("dev_notify", {{"title", "t"}}).starts_with("invalid args `body`"));
  EXPECT_TRUE(error_of("open_in_claude_code").starts_with("invalid args `mode`"));
  // `script` is mistyped here, yet `runId` is named because it is read first.
  EXPECT_TRUE(error_of("wsl_run_script", {{"script", 1}}).starts_with("invalid args `runId`"));
}

// The arguments are read before the command declines, so a `sound` of the wrong type gives an
// argument error instead of the macOS text. A null or absent `sound` is accepted.
TEST_F(Registry, DevNotifyAlwaysDeclinesOnceItsArgumentsAreRead) {
  EXPECT_EQ(error_of("dev_notify", {{"title", "t"}, {"body", "b"}, {"sound", "ping"}}),
            "only on macOS");
  EXPECT_EQ(error_of("dev_notify", {{"title", "t"}, {"body", "b"}, {"sound", nullptr}}),
            "only on macOS");
  EXPECT_EQ(error_of("dev_notify", {{"title", "t"}, {"body", "b"}}), "only on macOS");
  EXPECT_TRUE(error_of("dev_notify", {{"title", "t"}, {"body", "b"}, {"sound", 1}})
                  .starts_with("invalid args `sound`"));
}

TEST_F(Registry, OptionalArgumentsMayBeNullOrAbsent) {
  const json absent = value_of("keep_awake_once");
  EXPECT_TRUE(absent.is_object());
  // With neither argument, `once` becomes an object whose `until` is null; with `off` it becomes
  // null itself, so the two must not be confused. The extra parentheses stop the macro from
  // splitting its arguments at the comma inside the braces.
  EXPECT_EQ(absent["settings"]["once"], (json{{"until", nullptr}}));

  const json off = value_of("keep_awake_once", {{"until", nullptr}, {"off", true}});
  EXPECT_EQ(off["settings"]["once"], nullptr);

  // This time is 600,000 after the fixture's fixed clock, so it lies ahead whenever the test runs.
  const json timed = value_of("keep_awake_once", {{"until", 1'700'000'600'000}, {"off", nullptr}});
  EXPECT_EQ(timed["settings"]["once"], (json{{"until", 1'700'000'600'000}}));
}

TEST_F(Registry, GatewayClaudeWhereNeedsQuickButNotChoiceOrDistro) {
  EXPECT_TRUE(error_of("gateway_claude_where", json::object())
                  .starts_with("invalid args `quick` for command `gateway_claude_where`"));
  // With "quick" the arguments pass; the missing gateway program is what stops it here.
  EXPECT_EQ(error_of("gateway_claude_where", {{"quick", true}, {"choice", nullptr}}),
            "This build of Pellmora doesn't include the gateway.");
  // The gateway is missing here too, but the unknown choice is reported instead, so the choice is
  // checked before the program is looked for.
  EXPECT_EQ(error_of("gateway_claude_where", {{"quick", false}, {"choice", "linux"}}),
            "That isn't a place Claude Code can run.");
}

TEST_F(Registry, InlineCommandsAnswerThemselves) {
  EXPECT_EQ(value_of("running_bundled"), true);
  EXPECT_EQ(value_of("window_controls_compact", {{"compact", true}}), nullptr);
  EXPECT_EQ(value_of("screen_marks_displays"), json::parse(R"({"displays":[],"cursor":null})"));
  EXPECT_EQ(value_of("local_hostname"), local_hostname());
  // This leaves an expectation in state shared by the whole process; the reset below keeps it from
  // reaching another test.
  EXPECT_EQ(value_of("screen_marks_expect"), nullptr);
  screen_marks::reset_for_tests();
}

// Compares text because JSON objects are equal whatever the order of their keys. Alphabetical
// order would put `cursor` first, so the dump shows that the declared order is kept. The body is
// called directly, without the dispatcher or a responder.
TEST_F(Registry, DeclaredRecordsKeepTheirFieldOrder) {
  const Command* displays = find("screen_marks_displays");
  ASSERT_NE(displays, nullptr);
  layer::Invocation unused;
  auto value = displays->body(m_env, unused);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->dump(), R"({"displays":[],"cursor":null})");
}

TEST_F(Registry, CloseToTrayIsStoredInTheTrayRecord) {
  // A reference to the record in the store, so it shows what the commands change without being
  // fetched again.
  auto& tray = m_store.state<tray::TrayState>();
  EXPECT_FALSE(tray.close_to_tray.load());
  EXPECT_EQ(value_of("tray_set_close_to_tray", {{"on", true}}), nullptr);
  EXPECT_TRUE(tray.close_to_tray.load());
  EXPECT_EQ(value_of("tray_set_close_to_tray", {{"on", false}}), nullptr);
  EXPECT_FALSE(tray.close_to_tray.load());
}

TEST_F(Registry, TasksStartAtOnceAndSeveralAnswerInAnyOrder) {
  // No gateway program beside the executable: each answers {"available": false}.
  std::vector<std::future<result<json>>> answers;
  // All four are dispatched before any is waited for. Each has its own promise, so the loop below
  // can collect them in starting order even if they finish in another.
  for (int i = 0; i < 4; ++i) {
    auto answered = std::make_shared<std::promise<result<json>>>();
    answers.push_back(answered->get_future());
    layer::Invocation invocation;
    invocation.command = "gateway_status";
    invocation.responder = layer::Responder::capture(
        [answered](result<json> outcome) { answered->set_value(std::move(outcome)); });
    EXPECT_TRUE(dispatch(m_env, std::move(invocation)));
  }
  for (auto& answer : answers) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto outcome = answer.get();
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, (json{{"available", false}}));
  }
}

// The fixture's environment is given a store but no running app, which is the state this error
// reports.
TEST_F(Registry, CommandsNeedingTheRunningAppFailPlainlyWithoutIt) {
  const std::string error = error_of("huddle_window_focus");
  EXPECT_EQ(error, "The command huddle_window_focus failed: the app isn't running");
}

TEST(LocalHostname, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(valid_utf8("desk-01"), "desk-01");
  EXPECT_EQ(valid_utf8("caf\xc3\xa9"), "caf\xc3\xa9");
  // 0xFF can't occur in UTF-8, so it becomes U+FFFD, the bytes EF BF BD. The literal is split
  // because "c" and "d" are hexadecimal digits and would otherwise be read as part of the escape.
  EXPECT_EQ(valid_utf8("ab\xff"
                       "cd"),
            "ab\xef\xbf\xbd"
            "cd");
  // The first byte of a two-byte character with nothing after it also becomes one replacement
  // character.
  EXPECT_EQ(valid_utf8("\xc3"), "\xef\xbf\xbd");
  EXPECT_FALSE(local_hostname().empty());
}

} // namespace
} // namespace pellmora::commands
