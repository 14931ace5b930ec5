/*
 * Checks which copy of the app may manage the background service, and the process-wide flag that
 * holds the answer. The decision is tested as a function of its three inputs, the flag through its
 * setter, getter and reset.
 */
#include "gateway/service_owner.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pellmora {
namespace {

TEST(ServiceOwner, DecidesByEnvironmentThenExecutableAndIdentifier) {
  const std::string id = "app.pellmora.desktop";
  struct Case {
    std::optional<std::string> env;
    std::optional<std::string> exe;
    std::string identifier;
    bool owns;
  };
  // Only the exact values "1" and "0" decide at once. Otherwise the identifier must match and the
  // executable must be known and lie outside a build folder: "debug" or "release" directly under
  // "target" or one level below it. So target/linux-x64/debug is refused, while target/a/b/release
  // is two levels down and passes.
  const std::vector<Case> cases = {
      {"1", "/home/u/src/app/target/debug/pellmora", id, true},
      {"1", std::nullopt, "other.app", true},
      {"0", "/home/u/src/app/target/debug/pellmora", id, false},
      {"true", "/usr/bin/pellmora", id, true}, // falls through to the path rule
      {"11", "/home/u/target/release/pellmora", id, false},
      {" 1", "/home/u/target/release/pellmora", id, false},
      {"", "/home/u/target/release/pellmora", id, false},
      {std::nullopt, std::nullopt, id, false},
      {std::nullopt, "/usr/bin/pellmora", "app.pellmora.other", false},
      {std::nullopt, "/home/u/src/app/target/release/pellmora", id, false},
      {std::nullopt, "/home/u/src/app/target/linux-x64/debug/pellmora", id, false},
      {std::nullopt, "/opt/target/pellmora", id, true},
      {std::nullopt, "/opt/target/a/b/release/pellmora", id, true},
      {std::nullopt, "/opt/target/a/target/x/release/pellmora", id, false},
      {std::nullopt, "/opt/Target/release/pellmora", id, true},
      {std::nullopt, "/opt/targets/release/pellmora", id, true},
      {std::nullopt, "/usr/bin/pellmora", id, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe.value_or("(no executable)") + " env=" + c.env.value_or("(unset)"));
    std::optional<std::filesystem::path> exe;
    if (c.exe)
      exe = *c.exe;
    EXPECT_EQ(decide_manages_service(c.env, exe, c.identifier), c.owns);
  }
}

TEST(ServiceOwner, FlagReadsFalseUntilSetAndIsSetOnce) {
  // The flag outlives a test, so it is cleared before and after to keep the order of tests from
  // mattering.
  reset_manages_service_for_tests();
  EXPECT_FALSE(manages_service());
  set_manages_service(true);
  EXPECT_TRUE(manages_service());
  set_manages_service(false);
  EXPECT_TRUE(manages_service());
  reset_manages_service_for_tests();
}

} // namespace
} // namespace pellmora
