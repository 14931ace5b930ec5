/*
 * Checks how battery power is detected and how a systemd-inhibit child is held to keep the
 * computer awake. on_battery reads folders laid out like the kernel's power supply table, made
 * afresh for each case. Hold is tested with a fake inhibitor that is found through PATH and logs
 * its starts; the child runs on its own time, so tests poll with wait_until before they look at
 * it. Dropping a Hold must end the child and everything in its process group.
 */
#include "keep_awake/keep_awake_platform.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/unit/keep_awake/keep_awake_test_support.hpp"

namespace pellmora::keep_awake::platform {
namespace {

using pellmora::testing::add_supply;
using pellmora::testing::inhibitor_starts;
using pellmora::testing::live_members;
using pellmora::testing::read_text;
using pellmora::testing::ScopedEnv;
using pellmora::testing::TempDir;
using pellmora::testing::wait_until;
using pellmora::testing::write_text;

const char* kWhyText = "Pellmora: keeping this computer awake for your agents";

TEST(KeepAwakePower, ReadsThePowerSupplyTable) {
  using Entries = std::function<void(const std::filesystem::path&)>;
  struct Case {
    const char* label;
    Entries entries;
    std::optional<bool> expected;
  };
  // An adapter of type Mains or USB that is online gives false at once. Otherwise an adapter that
  // was seen, or a discharging battery, gives true, and with neither the answer is unknown. So an
  // unplugged adapter beside a charging battery still means battery power.
  const Case cases[] = {
      {"empty folder", [](auto&) {}, std::nullopt},
      {"mains online decides before a discharging battery",
       [](auto& r) {
         add_supply(r, "AC", {{"type", "Mains\n"}, {"online", "1\n"}});
         add_supply(r, "BAT0", {{"type", "Battery\n"}, {"status", "Discharging\n"}});
       },
       false},
      {"unplugged adapter, battery charging",
       [](auto& r) {
         add_supply(r, "AC", {{"type", "Mains\n"}, {"online", "0\n"}});
         add_supply(r, "BAT0", {{"type", "Battery\n"}, {"status", "Charging\n"}});
       },
       true},
      {"only a full battery",
       [](auto& r) {
         add_supply(r, "BAT0", {{"type", "Battery"}, {"status", "Full"}});
       },
       std::nullopt},
      {"only a discharging battery",
       [](auto& r) {
         add_supply(r, "BAT0", {{"type", "Battery\n"}, {"status", "Discharging\n"}});
       },
       true},
      {"any battery counts, a mouse's too",
       [](auto& r) {
         add_supply(r, "BAT0", {{"type", "Battery"}, {"status", "Full"}});
         add_supply(r, "hidpp_battery_0", {{"type", "Battery"}, {"status", "Discharging"}});
       },
       true},
      {"USB online",
       [](auto& r) {
         add_supply(r, "usb", {{"type", "USB"}, {"online", "1"}});
       },
       false},
      {"type merely beginning with USB or Mains",
       [](auto& r) {
         add_supply(r, "ucsi", {{"type", "USB_C"}, {"online", "1"}});
         add_supply(r, "m", {{"type", "Mainsfoo"}, {"online", "0"}});
       },
       std::nullopt},
      {"type in other letter case",
       [](auto& r) {
         add_supply(r, "b", {{"type", "battery"}, {"status", "Discharging"}});
       },
       std::nullopt},
      {"white space around online",
       [](auto& r) {
         // Both values are trimmed at both ends, so "  1 \n" counts as "1".
         add_supply(r, "AC", {{"type", " Mains \n"}, {"online", "  1 \n"}});
       },
       false},
      {"adapter without an online file is seen, not online",
       [](auto& r) {
         add_supply(r, "AC", {{"type", "Mains"}});
       },
       true},
      {"entry without a type is ignored",
       [](auto& r) {
         add_supply(r, "odd", {{"online", "1"}});
       },
       std::nullopt},
      {"plain file instead of an entry folder is skipped",
       [](auto& r) {
         write_text(r / "stray", "Mains");
         add_supply(r, "BAT0", {{"type", "Battery"}, {"status", "Discharging"}});
       },
       true},
      {"attribute that is a folder reads as empty",
       [](auto& r) {
         // The type can't be read here, so the entry is skipped and the scan must still get to the
         // adapter.
         std::filesystem::create_directories(r / "odd" / "type");
         add_supply(r, "AC", {{"type", "Mains"}, {"online", "0"}});
       },
       true},
      {"one of two adapters online",
       [](auto& r) {
         add_supply(r, "AC0", {{"type", "Mains"}, {"online", "0"}});
         add_supply(r, "AC1", {{"type", "Mains"}, {"online", "1"}});
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    c.entries(dir.path());
    EXPECT_EQ(on_battery(dir.path()), c.expected);
  }
  TempDir dir;
  // A missing table is an unknown answer, not an exception.
  EXPECT_EQ(on_battery(dir.path() / "missing"), std::nullopt);
}

TEST(KeepAwakeHold, ArgumentsAreFixed) {
  // kill -0 sends nothing and only tests that the process exists. systemd-inhibit keeps its lock
  // while its command runs, so if the app dies without cleaning up, the loop ends within about 15
  // seconds and the lock goes with it.
  EXPECT_EQ(Hold::arguments(kWhyText, 4321),
            (std::vector<std::string>{"--what=idle:sleep", "--who=Pellmora",
                                      std::string("--why=") + kWhyText, "--mode=block", "sh", "-c",
                                      "while kill -0 4321 2>/dev/null; do sleep 15; done"}));
}

// Puts the fake inhibitor in front of the real one and gives it a log of its own for each test.
class KeepAwakeHoldWithFake : public ::testing::Test {
protected:
  // Reads the log anew on each call, which is what lets wait_until poll it.
  std::vector<std::vector<std::string>> starts() { return inhibitor_starts(m_log); }

  TempDir m_dir;
  // Members are initialised in the order they are declared, so m_dir has to stay above this line
  // and m_log above m_log_env.
  std::filesystem::path m_log = m_dir.path() / "inhibit.log";
  // The old PATH stays behind the fakes, since the child still needs sh and sleep.
  ScopedEnv m_path{"PATH", std::string(PELLMORA_FAKES_DIR) + ":" + ::getenv("PATH")};
  ScopedEnv m_log_env{"PELLMORA_FAKE_INHIBIT_LOG", m_log.string()};
  ScopedEnv m_exit_env{"PELLMORA_FAKE_INHIBIT_EXIT", std::nullopt};
};

TEST_F(KeepAwakeHoldWithFake, StartsTheSameCommandLineWhateverTheDisplayFlag) {
  for (bool keep_display : {false, true}) {
    SCOPED_TRACE(keep_display);
    // Both rounds write to the same log, so the new start is recognised by the count going up by
    // one.
    const auto before = starts().size();
    auto hold = Hold::take(keep_display, kWhyText);
    ASSERT_TRUE(hold.has_value()) << hold.error();
    ASSERT_TRUE(wait_until([&] { return starts().size() == before + 1; }));
    auto line = starts().back();
    ASSERT_FALSE(line.empty());
    // The first word is the pid the fake logged. It equals the held pid only if the inhibitor was
    // started directly, with no shell in between.
    EXPECT_EQ(line[0], std::to_string(hold->pid()));
    // The loop watches this test process, not the inhibitor.
    EXPECT_EQ(std::vector<std::string>(line.begin() + 1, line.end()),
              Hold::arguments(kWhyText, ::getpid()));
  }
}

TEST_F(KeepAwakeHoldWithFake, ChildHasNullStreamsAndNothingElseOfOurs) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0); // deliberately inheritable
  auto hold = Hold::take(false, kWhyText);
  ASSERT_TRUE(hold.has_value()) << hold.error();
  // Before the fake has started, the child may still show descriptors copied from this process, so
  // the log entry is awaited first.
  ASSERT_TRUE(wait_until([&] { return !starts().empty(); }));
  const auto fd_dir = std::filesystem::path("/proc") / std::to_string(hold->pid()) / "fd";
  for (int fd : {0, 1, 2}) {
    SCOPED_TRACE(fd);
    EXPECT_EQ(std::filesystem::read_symlink(fd_dir / std::to_string(fd)), "/dev/null");
  }
  // The link reads like "pipe:[inode]" and is the same for both ends, so one comparison finds
  // either end under any number.
  const auto our_pipe = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fds[0]));
  for (const auto& e : std::filesystem::directory_iterator(fd_dir)) {
    // A descriptor may close between listing and reading. With an error code the call then returns
    // an empty path, which can't equal the pipe, and doesn't throw.
    std::error_code ec;
    EXPECT_NE(std::filesystem::read_symlink(e.path(), ec), our_pipe);
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(KeepAwakeHoldWithFake, DroppingEndsTheWholeGroup) {
  pid_t group;
  {
    auto hold = Hold::take(false, kWhyText);
    ASSERT_TRUE(hold.has_value()) << hold.error();
    // Kept because the hold is gone after this block; the child's pid is also the id of its group.
    group = hold->pid();
    EXPECT_TRUE(hold->running());
    // Wait for the shell loop under the inhibitor, so there is more than one to end.
    ASSERT_TRUE(wait_until([&] { return live_members(group).size() >= 2; }));
  }
  EXPECT_TRUE(wait_until([&] { return live_members(group).empty(); }));
  // Our own child was reaped, not left a zombie.
  errno = 0;
  // Still running would give 0 and a zombie would give its pid; only a child already reaped gives
  // -1 with ECHILD.
  EXPECT_EQ(::waitpid(group, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(KeepAwakeHoldWithFake, NoticesAnInhibitorThatEndedByItself) {
  ScopedEnv quit("PELLMORA_FAKE_INHIBIT_EXIT", "1");
  auto hold = Hold::take(false, kWhyText);
  ASSERT_TRUE(hold.has_value()) << hold.error();
  EXPECT_TRUE(wait_until([&] { return !hold->running(); }));
  // Asked again once the end has been noticed, it must still say no.
  EXPECT_FALSE(hold->running());
}

TEST_F(KeepAwakeHoldWithFake, DroppingAnAlreadyKilledInhibitorIsQuiet) {
  auto hold = Hold::take(false, kWhyText);
  ASSERT_TRUE(hold.has_value()) << hold.error();
  ::kill(hold->pid(), SIGKILL);
  // From here only moved owns the child. The old value is destroyed while moved is in use, and
  // moved is then dropped with its process already dead; neither may fail.
  auto moved = std::move(*hold);
  hold = std::unexpected<std::string>("moved away"); // the moved-from value owns nothing
  EXPECT_TRUE(wait_until([&] { return !moved.running(); }));
}

TEST(KeepAwakeHold, MissingProgramIsReported) {
  TempDir empty;
  // An empty folder as the only entry hides a real systemd-inhibit on this machine, and the failed
  // start has to come back as an error instead of a hold that ends at once.
  ScopedEnv path("PATH", empty.path().string());
  auto hold = Hold::take(false, kWhyText);
  ASSERT_FALSE(hold.has_value());
  EXPECT_EQ(hold.error(), "Couldn't start systemd-inhibit: No such file or directory (os error 2)");
}

} // namespace
} // namespace pellmora::keep_awake::platform
