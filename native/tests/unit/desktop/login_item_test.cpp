// Opening at login through an XDG autostart entry, and the start-at-login check.

#include "desktop/login_item.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/unit/shell_test_support.hpp"

namespace pellmora::login_item {
namespace {

using shell_testing::read;
using shell_testing::ScopedEnv;
using shell_testing::TempDir;
namespace fs = std::filesystem;
namespace autostart = plugins::autostart;

// Points the configuration folder at a temporary directory, so that the tests never touch the real
// autostart entries. The file name in entry has to match the one given to item.
class LoginItem : public ::testing::Test {
protected:
  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
  autostart::LoginItem item{"pellmora.desktop", "Pellmora", "/opt/pellmora/pellmora", {kAtLogin}};
  fs::path entry() const { return dir.path() / "config" / "autostart" / "pellmora.desktop"; }
};

TEST_F(LoginItem, EnablingWritesAnEntryThatStartsTheProgramAtLogin) {
  // The state has three values: true, false, and null when it can't be determined. A missing entry
  // is a plain false.
  EXPECT_EQ(login_item_state(item), false);
  auto on = login_item_set(item, true);
  ASSERT_TRUE(on.has_value()) << on.error();
  // The returned value is the state after the change, not a mark of success; failure travels in
  // the error instead.
  EXPECT_TRUE(*on);
  EXPECT_EQ(login_item_state(item), true);
  const std::string text = read(entry());
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=\"/opt/pellmora/pellmora\" \"--at-login\"\n"), std::string::npos)
      << text;

  auto off = login_item_set(item, false);
  ASSERT_TRUE(off.has_value());
  EXPECT_FALSE(*off);
  EXPECT_FALSE(fs::exists(entry()));
  // Switching off twice must succeed, so a file that is already gone isn't an error.
  EXPECT_EQ(login_item_set(item, false), false); // already off
}

TEST_F(LoginItem, AnEntrySwitchedOffByTheDesktopReadsAsOff) {
  fs::create_directories(entry().parent_path());
  for (const char* extra : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
    SCOPED_TRACE(extra);
    // Opening the stream truncates the file, so each pass holds just one of the two switches and
    // each must suffice alone.
    std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nExec=pellmora\n" << extra;
    EXPECT_EQ(login_item_state(item), false);
  }
}

TEST_F(LoginItem, UnreadableStateIsNull) {
  // An entry that exists but can't be read or parsed must give null, because reporting it as off
  // would claim something that isn't known.
  fs::create_directories(entry()); // a folder where the entry should be
  EXPECT_EQ(login_item_state(item), std::nullopt);
  fs::remove(entry());
  std::ofstream(entry()) << "not a desktop entry at all";
  EXPECT_EQ(login_item_state(item), std::nullopt);
}

TEST_F(LoginItem, AFailedChangeSaysSo) {
  // A file where the autostart folder should be.
  fs::create_directories(dir.path() / "config");
  // The entry's folder can't be created where a regular file already stands, so enabling has to
  // fail with an error.
  std::ofstream(dir.path() / "config" / "autostart") << "";
  auto set = login_item_set(item, true);
  ASSERT_FALSE(set.has_value());
  EXPECT_TRUE(set.error().starts_with("Couldn't change opening at login: ")) << set.error();
}

TEST(LoginItemExec, QuotesEveryPartAsDesktopEntriesRequire) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {"/opt/pellmora/pellmora", {"--at-login"}, R"("/opt/pellmora/pellmora" "--at-login")"},
      {"/home/a b/pellmora", {"--at-login"}, R"("/home/a b/pellmora" "--at-login")"},
      {"/x/$HOME`id`\"q\"\\", {}, R"("/x/\$HOME\`id\`\"q\"\\")"},
      {"/x/100%/p", {"--at-login"}, R"("/x/100%%/p" "--at-login")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(autostart::exec_line(c.program, c.args), c.line);
  }
  // In the file, backslashes are escaped once more as the string type requires.
  auto text = autostart::entry_text({"p.desktop", "Pellmora", "/x/a\\b", {"--at-login"}});
  // Two layers of escaping add up: the single backslash in the path becomes two through the Exec
  // quoting, then four through the string escaping.
  EXPECT_NE(text.find(R"(Exec="/x/a\\\\b" "--at-login")"), std::string::npos) << text;
}

TEST(StartAtLogin, HidesOnlyAStartAtLoginWithClosingToTheTrayOn) {
  using Args = std::vector<std::string>;
  // Both conditions are needed to hide the window. The flag must match a whole argument exactly,
  // so "--at-login=1" and the upper-case form start normally.
  struct Case {
    Args args;
    bool close_to_tray, hide;
  } cases[] = {
      {{"pellmora", "--at-login"}, true, true},
      {{"pellmora", "--at-login"}, false, false},
      {{"pellmora"}, true, false},
      {{"pellmora", "--at-login=1"}, true, false},
      {{"pellmora", "--AT-LOGIN"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + (c.close_to_tray ? " on" : " off"));
    EXPECT_EQ(hide_at_start(c.args, c.close_to_tray), c.hide);
  }
}

TEST(CloseToTray, RememberedAcrossStartsAndOffUntilChosen) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
  // Nothing has been saved yet, and a missing file must read as off.
  EXPECT_FALSE(close_to_tray_remembered());
  set_close_to_tray_remembered(true);
  EXPECT_TRUE(close_to_tray_remembered());
  // Checks the stored text as well, since a later start has only this file to go by.
  EXPECT_EQ(read(*close_to_tray_saved_at()), "on");
  set_close_to_tray_remembered(false);
  EXPECT_FALSE(close_to_tray_remembered());
}

} // namespace
} // namespace pellmora::login_item
