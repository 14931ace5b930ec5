/*
 * Drives the child-process code with real /bin/sh scripts and checks what comes back: captured
 * text and an exit, or a failure with its kind. A script goes into a Spec, limits and callbacks
 * into RunOptions, and run takes both. The harder cases start a background sleeper and note its
 * pid in a file, so the test can see afterwards whether the kill reached beyond the direct child.
 * The text, exit and program-lookup helpers are tested without starting a process.
 */
#include "gateway/child_process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/child_fakes.hpp"

namespace pellmora::child {
namespace {

using namespace std::chrono_literals;
using pellmora::testing::process_gone;
using pellmora::testing::read_pid;
using pellmora::testing::TempDir;

// Long enough for a shell to start its sleeper and note its pid even on a busy machine.
constexpr auto kSleeperLimit = std::chrono::milliseconds(1500);

Spec shell(const std::string& script) {
  Spec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", script};
  return spec;
}

RunOptions quick(std::chrono::milliseconds limit = 5000ms) {
  RunOptions options;
  options.limit = limit;
  options.poll = 10ms;
  return options;
}

TEST(ChildText, Utf8ValidityAndLossyDecoding) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  // Each broken sequence becomes U+FFFD: bytes that can't start or continue a character count one
  // by one, but a cut-off valid beginning counts once, so E2 82 gives one mark and C0 AF two. The
  // split literal keeps the b from being read as part of the hex escape.
  const std::vector<Case> cases = {
      {"", true, ""},
      {"plain", true, "plain"},
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       false,
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
      {"end\xE2\x82", false, "end\xEF\xBF\xBD"},                       // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(valid_utf8(c.bytes), c.valid);
    EXPECT_EQ(lossy_utf8(c.bytes), c.lossy);
  }
}

TEST(ChildText, TrimAndLastNonBlankLine) {
  EXPECT_EQ(trim("  \t x y \r\n"), "x y");
  EXPECT_EQ(trim("\xC2\xA0word\xE3\x80\x80"), "word"); // no-break and ideographic spaces
  EXPECT_EQ(trim(" \n "), "");

  struct Case {
    std::string text;
    std::optional<std::string> line;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"  \n\t\n", std::nullopt},
      {"first\n  last one  \n\n   \n", "last one"},
      {"a\r\nb\r\n", "b"},
      {"no newline at end", "no newline at end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(last_nonblank_line(c.text), c.line);
  }
}

TEST(ChildExit, DescribesExitCodesSignalsAndCoreDumps) {
  struct Case {
    int status;
    std::string text;
    bool success;
  };
  // A Linux wait status holds the exit code in bits 8 to 15, the signal in the low seven bits and
  // the core-dump flag in 0x80, so 2 << 8 is exit code 2.
  const std::vector<Case> cases = {
      {0, "exit status: 0", true},
      {2 << 8, "exit status: 2", false},
      {SIGKILL, "signal: 9 (SIGKILL)", false},
      {SIGSEGV | 0x80, "signal: 11 (SIGSEGV) (core dumped)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Exit exit = Exit::from_wait_status(c.status);
    EXPECT_EQ(exit.describe(), c.text);
    EXPECT_EQ(exit.success(), c.success);
  }
}

TEST(ChildFindProgram, SearchesEntriesInOrderAndReportsWhyNothingRuns) {
  TempDir first, second;
  testing::write_file(first / "tool", "#!/bin/sh\n"); // not executable
  testing::write_file(second / "tool", "#!/bin/sh\n");
  std::filesystem::permissions(second / "tool", std::filesystem::perms::owner_all);

  // The first entry has the name but can't be run, so the search moves on; that refusal is
  // reported only when nothing later runs.
  auto found = find_program("tool", first.path().string() + ":" + second.path().string());
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, second / "tool");

  auto denied = find_program("tool", first.path().string());
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error(), "Permission denied (os error 13)");

  auto missing = find_program("tool", "");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(ChildRun, CapturesBothStreamsTheExitAndTheGivenEnvironment) {
  Spec spec = shell("printf 'out %s\\n' \"$PELLMORA_PROBE\"; printf 'err\\n' >&2; exit 3");
  spec.env = {{"PELLMORA_PROBE", "set"}};
  // A non-zero exit is still a finished run; the error side is for runs that didn't start, timed
  // out or couldn't take their input.
  auto finished = run(spec, quick());
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->out, "out set\n");
  EXPECT_EQ(finished->err, "err\n");
  EXPECT_EQ(finished->exit.describe(), "exit status: 3");
  EXPECT_FALSE(finished->success());
}

// Invalid bytes empty the whole stream rather than being replaced, and the other stream isn't
// affected.
TEST(ChildRun, StreamThatIsNotUtf8ReadsAsEmpty) {
  auto finished = run(shell("printf '\\377\\376'; printf 'fine' >&2"), quick());
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->out, "");
  EXPECT_EQ(finished->err, "fine");
}

TEST(ChildRun, FailsToStartWithTheSystemText) {
  Spec spec;
  spec.program = "/nonexistent/program";
  auto finished = run(spec, quick());
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind, Failure::start);
  EXPECT_EQ(finished.error().system_text, "No such file or directory (os error 2)");
}

// A non-interactive shell keeps its background jobs in its own process group, so killing the group
// ends the sleeper, while killing the shell alone would leave it running.
TEST(ChildRun, TimeLimitKillsTheWholeProcessGroup) {
  TempDir dir;
  auto pid_file = (dir / "pid").string();
  auto finished =
      run(shell("sleep 1000 & echo $! >'" + pid_file + "'; wait"), quick(kSleeperLimit));
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind, Failure::timeout);
  pid_t sleeper = read_pid(pid_file);
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(process_gone(sleeper));
}

TEST(ChildRun, GrandchildHoldingThePipesCannotHangTheRun) {
  TempDir dir;
  auto pid_file = (dir / "pid").string();
  // The child exits at once; the sleeper keeps its stdout and stderr open.
  auto finished =
      run(shell("sleep 1000 & echo $! >'" + pid_file + "'; exit 0"), quick(kSleeperLimit));
  ASSERT_FALSE(finished);
  // The run waits for both pipes to reach end of file, not just for the child to exit, so the held
  // pipes lead to a timeout despite exit 0.
  EXPECT_EQ(finished.error().kind, Failure::timeout);
  pid_t sleeper = read_pid(pid_file);
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(process_gone(sleeper));
}

TEST(ChildRun, GrandchildInItsOwnSessionStillCannotHangTheRun) {
  TempDir dir;
  auto pid_file = (dir / "pid").string();
  // setsid moves the sleeper to a new session and group that a group kill misses, so the run has
  // to stop waiting for the pipes by itself.
  auto finished =
      run(shell("setsid sleep 1000 & echo $! >'" + pid_file + "'; exit 0"), quick(kSleeperLimit));
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind, Failure::timeout);
  pid_t sleeper = read_pid(pid_file);
  // Guards the kill below: a pid of -1 would signal every process the user may signal, and 0 the
  // test's own group.
  ASSERT_GT(sleeper, 0);
  ::kill(sleeper, SIGKILL); // out of our reach by design; tidy up
}

TEST(ChildRun, CaptureIsBoundedWhileTheChildIsStillDrained) {
  RunOptions options = quick();
  options.cap = 1000;
  // 200 KiB is far more than a pipe holds: the child only finishes if we keep reading.
  auto finished = run(shell("head -c 204800 /dev/zero | tr '\\0' x; echo done >&2"), options);
  ASSERT_TRUE(finished);
  // Only the first 1000 of the 204800 bytes are kept; the rest is read and dropped.
  EXPECT_EQ(finished->out, std::string(1000, 'x'));
  EXPECT_EQ(finished->err, "done\n");
}

TEST(ChildRun, InputGoesToStandardInput) {
  Spec spec = shell("cat");
  spec.in = Spec::Stream::pipe;
  RunOptions options = quick();
  const std::string secret = "secret\n";
  // Passed by pointer, so the string has to outlive the run. cat ends only at end of file, which
  // means the run must close the pipe after writing.
  options.input = &secret;
  auto finished = run(spec, options);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->out, "secret\n");
}

TEST(ChildRun, InputThatNobodyReadsCountsAgainstTheLimit) {
  Spec spec = shell("exec sleep 1000");
  spec.in = Spec::Stream::pipe;
  RunOptions options = quick(300ms);
  // 1 MiB is more than a pipe holds by default, so the write can't complete while nobody reads.
  const std::string lots(1 << 20, 'x');
  options.input = &lots;
  auto finished = run(spec, options);
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind, Failure::timeout);
}

TEST(ChildRun, BrokenInputPipeKillsTheChildOrIsWaitedOut) {
  Spec spec = shell("exec 0<&-; echo closed; sleep 0.2; echo gone >&2; exit 4");
  spec.in = Spec::Stream::pipe;
  RunOptions options = quick();
  // Small input could fit in the pipe before the child closes its end, and no write would fail; 1
  // MiB can't.
  const std::string lots(1 << 20, 'x');
  options.input = &lots;

  auto killed = run(spec, options);
  ASSERT_FALSE(killed);
  EXPECT_EQ(killed.error().kind, Failure::write);
  EXPECT_EQ(killed.error().system_text, "Broken pipe (os error 32)");

  // Now the child is left to finish: the text it prints 0.2 s after closing its input and its exit
  // code 4 both arrive.
  options.kill_on_write_failure = false;
  auto waited = run(spec, options);
  ASSERT_TRUE(waited) << static_cast<int>(waited.error().kind) << waited.error().system_text;
  EXPECT_EQ(waited->err, "gone\n");
  EXPECT_EQ(waited->exit.describe(), "exit status: 4");
}

TEST(ChildRun, LinesArriveInOrderWithTheLastLineWithoutNewline) {
  std::vector<std::string> out, err;
  RunOptions options = quick();
  options.on_stdout_line = [&](std::string_view line) { out.emplace_back(line); };
  options.on_stderr_line = [&](std::string_view line) { err.emplace_back(line); };
  auto finished = run(shell("printf 'one\\ntwo\\r\\nthree'; printf 'e1\\n' >&2"), options);
  ASSERT_TRUE(finished);
  EXPECT_EQ(out, (std::vector<std::string>{"one\n", "two\r\n", "three"}));
  EXPECT_EQ(err, (std::vector<std::string>{"e1\n"}));
}

TEST(ChildOwner, DroppingARunningChildKillsItsGroup) {
  TempDir dir;
  auto pid_file = (dir / "pid").string();
  pid_t sleeper = -1;
  {
    Spec spec = shell("sleep 1000 & echo $! >'" + pid_file + "'; wait");
    spec.out = Spec::Stream::null;
    spec.err = Spec::Stream::null;
    auto child = Child::spawn(spec);
    ASSERT_TRUE(child);
    // Read while the child is still owned: leaving the block drops it, and an earlier kill could
    // come before the pid is written.
    sleeper = read_pid(pid_file);
  }
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(process_gone(sleeper));
}

} // namespace
} // namespace pellmora::child
