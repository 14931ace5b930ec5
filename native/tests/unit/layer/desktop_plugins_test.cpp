// The home folder and launcher badge plugins' pure parts.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "layer/gobject.hpp"
#include "layer/plugins/autostart.hpp"
#include "layer/plugins/home.hpp"
#include "layer/plugins/window_badge.hpp"
#include "tests/unit/shell_test_support.hpp"

namespace pellmora::plugins {
namespace {

using shell_testing::ScopedEnv;
using std::nullopt;
using std::optional;
using std::string;

// Both candidates go in as arguments, so the fallback order is checked without touching the real
// environment. An empty string counts as missing on either side: "" with "/home/from-account"
// gives the account's folder, while "" with "" ends in the error, just as two unset values do.
TEST(HomeFolder, PrefersANonEmptyHomeVariableOverTheAccountEntry) {
  struct Case {
    optional<string> env, account, expected;
  };
  const Case cases[] = {
      {"/home/ana", "/home/other", "/home/ana"},
      {"/home/ana/", nullopt, "/home/ana/"}, // as the system has it; the page trims
      {"", "/home/from-account", "/home/from-account"},
      {nullopt, "/home/from-account", "/home/from-account"},
      {nullopt, nullopt, nullopt},
      {"", "", nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.value_or("(unset)") + " / " + c.account.value_or("(none)"));
    auto home = home::choose(c.env, c.account);
    if (c.expected) {
      ASSERT_TRUE(home.has_value()) << home.error();
      EXPECT_EQ(*home, *c.expected);
    } else {
      // Compares the whole error text, so rewording the message means changing it here too.
      EXPECT_EQ(home, fail("Couldn't find your home folder."));
    }
  }
}

TEST(HomeFolder, ComesFromTheEnvironmentOrElseTheUsersAccount) {
  {
    // The inner block ends this override before the account cases start. The space and the
    // apostrophe must come back unchanged, with no quoting or escaping.
    ScopedEnv env("HOME", "/tmp/somebody's home");
    EXPECT_EQ(home::home_dir(), "/tmp/somebody's home");
  }
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  // Copied into a string at once, because getpwuid returns static storage that a later account
  // lookup, such as one made while resolving the home folder, may overwrite.
  const string expected = account->pw_dir;
  for (const optional<string>& value : {optional<string>(""), optional<string>()}) {
    SCOPED_TRACE(value ? "empty" : "unset");
    ScopedEnv env("HOME", value);
    EXPECT_EQ(home::home_dir(), expected);
  }
}

TEST(Badge, ShowsOnlyCountsAboveZero) {
  struct Case {
    optional<std::int64_t> count;
    std::int64_t shown;
    bool visible;
  };
  // Zero, negative and absent counts all become a hidden 0, so -4 is not passed on as -4. The
  // 64-bit limits catch narrowing or negation on the way: the largest value has to come out
  // unchanged.
  const Case cases[] = {
      {nullopt, 0, false},
      {0, 0, false},
      {-4, 0, false},
      {std::numeric_limits<std::int64_t>::min(), 0, false},
      {1, 1, true},
      {128, 128, true},
      {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count ? std::to_string(*c.count) : "null");
    const auto badge = window_badge::from_count(c.count);
    EXPECT_EQ(badge.count, c.shown);
    EXPECT_EQ(badge.visible, c.visible);
  }
}

TEST(Badge, UpdateSignalNamesTheLauncherAndCarriesTypedProperties) {
  using Variant = layer::Unique<GVariant, g_variant_unref>;
  using Chars = layer::Chars;
  // Sinking turns a floating reference into an owned one, which the wrapper then releases with
  // g_variant_unref.
  Variant shown(
      g_variant_ref_sink(window_badge::update_parameters("pellmora.desktop", {12, true})));
  EXPECT_STREQ(g_variant_get_type_string(shown.get()), "(sa{sv})");
  // TRUE asks for type annotations. A 32-bit 12 would print as a bare 12, so the text comparison
  // also pins the integer's width.
  Chars text(g_variant_print(shown.get(), TRUE));
  // Docks read "count" as a 64-bit number and ignore it in any other type.
  EXPECT_STREQ(
      text.get(),
      "('application://pellmora.desktop', {'count': <int64 12>, 'count-visible': <true>})");

  // Clearing still sends both properties, with 0 and false, rather than an empty dictionary.
  Variant cleared(g_variant_ref_sink(window_badge::update_parameters("pellmora.desktop", {})));
  Chars cleared_text(g_variant_print(cleared.get(), TRUE));
  EXPECT_STREQ(
      cleared_text.get(),
      "('application://pellmora.desktop', {'count': <int64 0>, 'count-visible': <false>})");
}

TEST(Badge, FailsPlainlyWithoutABus) {
  // The socket's folder doesn't exist, so connecting fails whether or not the machine running the
  // test has a session bus. Just the start of the message is compared, since the rest may vary.
  window_badge::WindowPlugin plugin("unix:path=/nonexistent/pellmora-test-bus");
  auto set = plugin.set_badge({2, true});
  ASSERT_FALSE(set.has_value());
  EXPECT_TRUE(set.error().starts_with("Couldn't reach the desktop to show the badge: "))
      << set.error();
}

TEST(Badge, LauncherIsTheOneTheLoginEntryStarts) {
  // Docks find the launcher by desktop-file id; a badge for another id shows nowhere.
  EXPECT_EQ(autostart::for_this_program({}).file_name, window_badge::kDesktopFile);
}

} // namespace
} // namespace pellmora::plugins
