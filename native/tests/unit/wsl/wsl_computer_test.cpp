/*
 * Runs setup scripts through a fake wsl.exe on the search path and checks the lines streamed as
 * events, the exit code and the errors. wsl_run_script checks its arguments, starts wsl.exe, sends
 * the cleaned output lines and answers with the exit code. The search path, home folder, event
 * sink and time limit belong to the whole process, so the helper classes set them when built and
 * undo them when destroyed. Keep-alive is covered by its refusal and by stopping real child
 * processes held in Holds.
 */
#include "wsl/wsl_computer.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "shell/events.hpp"
#include "tests/unit/child_fakes.hpp"

namespace pellmora::wsl_computer {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::ScopedEnv;
using testing::TempDir;

const std::string kHeader(kScriptHeader);

json script_args(const std::string& run_id, const std::string& distro, const std::string& script) {
  return {{"runId", run_id}, {"distro", distro}, {"script", script}};
}

// Collects "wsl-script:line" events for the length of a test.
class LineSink {
public:
  LineSink() {
    events::set_sink(
        [this](const std::string& label, const std::string& event, const json& payload) {
          std::lock_guard lock(m_mutex);
          if (label.empty() && event == "wsl-script:line")
            m_lines.push_back(payload);
        });
  }
  ~LineSink() { events::set_sink({}); }
  std::vector<json> lines(const std::string& stream) {
    std::lock_guard lock(m_mutex);
    std::vector<json> out;
    for (const auto& l : m_lines) {
      if (l["stream"] == stream)
        out.push_back(l);
    }
    return out;
  }
  std::size_t size() {
    std::lock_guard lock(m_mutex);
    return m_lines.size();
  }

private:
  std::mutex m_mutex;
  std::vector<json> m_lines;
};

// wsl.exe on the search path, and a home without profile scripts for the login shell.
class FakeWsl {
public:
  // The order of the members matters: the folders are made before the variables that point to them
  // and deleted after these are restored.
  FakeWsl()
      : m_path("PATH", testing::path_with(m_bin.path())),
        m_home("HOME", m_home_dir.path().string()) {
    testing::install_fake(m_bin.path(), "wsl.exe");
    set_time_limit(5s);
  }
  // 600 seconds is the ten minutes named in the error message; without this a shortened limit
  // would carry over into later tests.
  ~FakeWsl() { set_time_limit(600s); }

private:
  TempDir m_bin, m_home_dir;
  ScopedEnv m_path, m_home;
};

TEST(WslClean, DropsNulsAndTrailingLineEndsOnly) {
  struct Case {
    std::string in, out;
  };
  // The length is passed with a NUL inside, since a plain literal would end at it. In the fourth
  // row the last four characters go, while the leading spaces and the inner carriage return stay.
  const std::vector<Case> cases = {
      {"done\r\n", "done"},
      {"\r\n", ""},
      {std::string("a\0b\n", 4), "ab"},
      {"  lead and\rinner\r\n\n\r", "  lead and\rinner"},
      {"no end", "no end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(clean(c.in), c.out);
  }
  EXPECT_EQ(clean(std::string("x\0\r\n", 4)), "x");
}

TEST(WslRunScript, ChecksDistroThenScriptThenRunId) {
  const std::string big = kHeader + std::string(kMaxScript - kHeader.size(), '#');
  struct Case {
    json args;
    std::string error;
  };
  // Rows with two faults pin the order: a bad distro is reported ahead of a bad script, and a bad
  // script ahead of a bad run id. `big` is exactly kMaxScript long, so one more character is too
  // many.
  const std::vector<Case> cases = {
      {json{{"distro", "Ubuntu"}, {"script", kHeader}},
       "invalid args `runId` for command `wsl_run_script`: missing required key"},
      {script_args("r1", "-bad", "nope"), "That isn't a WSL distro name."},
      {script_args("bad id", "Ubuntu", "nope"), "That isn't a Pellmora setup script."},
      {script_args("r1", "Ubuntu", big + "#"), "That isn't a Pellmora setup script."},
      {script_args("r1", "Ubuntu", "#!/bin/sh\n# pellmora-wsl-script v2\n"),
       "That isn't a Pellmora setup script."},
      {script_args("r1", "Ubuntu", kHeader.substr(0, 34)), "That isn't a Pellmora setup script."},
      {script_args("", "Ubuntu", kHeader), "Bad run id."},
      {script_args(std::string(65, 'r'), "Ubuntu", kHeader), "Bad run id."},
      {script_args("run.1", "Ubuntu", kHeader), "Bad run id."},
      {script_args("run 1", "Ubuntu", kHeader), "Bad run id."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(wsl_run_script(c.args).error(), c.error);
  }
  EXPECT_TRUE(valid_script(big));
  EXPECT_TRUE(valid_script(kHeader));
  EXPECT_TRUE(valid_run_id(std::string(64, 'r')));
  EXPECT_TRUE(valid_run_id("Run_1-a"));
}

TEST(WslRunScript, WithoutWslExeItFailsToStartAndSendsNothing) {
  TempDir empty;
  // Only an empty folder is searched, so the start fails with ENOENT, which is error 2.
  ScopedEnv path("PATH", empty.path().string());
  LineSink sink;
  EXPECT_EQ(wsl_run_script(script_args("r1", "Ubuntu", kHeader)).error(),
            "Couldn't start wsl.exe: No such file or directory (os error 2)");
  EXPECT_EQ(sink.size(), 0u);
}

TEST(WslRunScript, StreamsCleanedLinesAndAnswersTheExitCode) {
  FakeWsl wsl;
  LineSink sink;
  // The doubled backslashes leave the escapes to the shell's printf. The second printf makes a
  // line that is empty once cleaned, so no event is expected for it; the last has no newline but
  // is still sent. Exit code 3 is an answer, not an error.
  const std::string script = kHeader + "printf 'done\\r\\n'\n"
                                       "printf '\\r\\n'\n"
                                       "printf 'nul\\000s vanish\\n'\n"
                                       "echo oops >&2\n"
                                       "printf 'last without newline'\n"
                                       "exit 3\n";
  auto answer = wsl_run_script(script_args("run-7", "Ubuntu", script));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, json(3));
  EXPECT_EQ(sink.lines("stdout"),
            (std::vector<json>{
                {{"line", "done"}, {"runId", "run-7"}, {"stream", "stdout"}},
                {{"line", "nuls vanish"}, {"runId", "run-7"}, {"stream", "stdout"}},
                {{"line", "last without newline"}, {"runId", "run-7"}, {"stream", "stdout"}}}));
  auto errors = sink.lines("stderr");
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      json{{"line", "oops"}, {"runId", "run-7"}, {"stream", "stderr"}}),
            errors.end());
}

TEST(WslRunScript, HeaderAloneMissingTempFileAndSignal) {
  FakeWsl wsl;
  struct Case {
    std::string distro;
    json code;
  };
  // The script is the same each time; the distro name picks how the fake ends. Death by a signal
  // leaves no exit code and is answered as -1.
  const std::vector<Case> cases = {{"Ubuntu", 0}, {"no-tmp", 70}, {"killed", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distro);
    auto answer = wsl_run_script(script_args("r1", c.distro, kHeader));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, c.code);
  }
}

TEST(WslRunScript, TimeLimitStopsTheSetup) {
  FakeWsl wsl;
  // Must come after FakeWsl, whose constructor sets five seconds. The message is fixed text and
  // says ten minutes even at 300 ms.
  set_time_limit(300ms);
  EXPECT_EQ(wsl_run_script(script_args("r1", "hang", kHeader)).error(),
            "The setup took more than ten minutes and was stopped.");
}

TEST(WslKeepalive, ReadsItsArgumentsThenRefuses) {
  Holds holds;
  EXPECT_EQ(wsl_keepalive(holds, {{"distro", "Ubuntu"}}).error(),
            "invalid args `action` for command `wsl_keepalive`: missing required key");
  // Neither the odd distro name nor the unknown action gets an error of its own: once both keys
  // are present, the answer is the refusal.
  EXPECT_EQ(wsl_keepalive(holds, {{"distro", "-anything"}, {"action", "whatever"}}).error(),
            "Keeping a WSL distro awake is for Windows.");
  EXPECT_TRUE(holds.by_distro.empty());
}

TEST(WslHolds, ReleaseAllStopsEveryKeepAliveProcess) {
  Holds holds;
  release_all(holds); // nothing held: nothing happens
  stop_hold(holds, "Ubuntu");

  child::Spec spec;
  spec.program = "/bin/sleep";
  spec.args = {"1000"};
  auto first = child::Child::spawn(spec);
  auto second = child::Child::spawn(spec);
  ASSERT_TRUE(first && second);
  // The ids are taken before the children are moved into the map, which owns them from then on.
  const pid_t a = first->pid(), b = second->pid();
  holds.by_distro.emplace("Ubuntu", std::move(*first));
  holds.by_distro.emplace("Debian", std::move(*second));
  release_all(holds);
  EXPECT_TRUE(holds.by_distro.empty());
  EXPECT_TRUE(testing::process_gone(a));
  EXPECT_TRUE(testing::process_gone(b));
}

} // namespace
} // namespace pellmora::wsl_computer
