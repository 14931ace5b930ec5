// The update module's rules: version order, the release date text, error sentences, the
// setup record from the environment, the manifest, and "last-version".

#include "desktop/updates.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/assets.hpp"
#include "core/context.hpp"
#include "layer/plugins/semver.hpp"
#include "tests/unit/shell_test_support.hpp"

namespace pellmora::updates {
namespace {

using shell_testing::read;
using shell_testing::ScopedEnv;
using shell_testing::TempDir;
namespace fs = std::filesystem;
namespace semver = plugins::semver;

const std::string kBuiltIn = "https://downloads.example/pellmora/desktop/latest.json";

Config base() {
  Config config;
  config.endpoints = {kBuiltIn};
  config.current_version = "0.6.9";
  return config;
}

// Numeric parts compare as numbers, so 0.6.10 beats 0.6.9 and pre-release 2 comes before 10. A
// pre-release ranks below its release, a number below a word, and a longer list of pre-release
// parts above its own prefix. Build metadata doesn't count and a leading v is accepted.
TEST(UpdateVersions, OrderFollowsSemanticVersioning) {
  struct Case {
    const char *a, *b;
    int order; // sign of a compared with b
  } cases[] = {
      {"0.6.9", "0.6.9", 0},          {"0.6.10", "0.6.9", 1},
      {"0.7.0", "0.6.99", 1},         {"1.0.0", "0.99.99", 1},
      {"1.0.0-beta", "1.0.0", -1},    {"1.0.0-alpha", "1.0.0-beta", -1},
      {"1.0.0-2", "1.0.0-10", -1},    {"1.0.0-rc.1", "1.0.0-rc.1.1", -1},
      {"1.0.0-1", "1.0.0-alpha", -1}, {"1.0.0+build.7", "1.0.0", 0},
      {"v0.7.0", "0.6.9", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    auto a = semver::parse(c.a);
    auto b = semver::parse(c.b);
    ASSERT_TRUE(a && b);
    auto order = semver::compare(*a, *b);
    EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order);
  }
  // Missing or extra parts, leading zeros, empty pre-release parts and stray spaces or signs are
  // refused; there's no lenient reading.
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.x", "1.2.3-a..b", "1.2.3 ", "-1.2.3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(semver::parse(bad).has_value());
  }
}

// The time stays in its own offset and isn't turned into UTC. The hour loses its leading zero, the
// fraction its trailing zeros down to one digit, and the offset gains seconds: 21:05:07.250+05:30
// becomes 21:05:07.25 +05:30:00. A missing offset, a dot without digits, hour 24 or 29 February
// outside a leap year gives nullopt.
TEST(UpdateDates, WrittenWithTheirOffsetAndShortestFraction) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"2025-03-14T09:26:53Z", "2025-03-14 9:26:53.0 +00:00:00"},
      {"2025-03-14T09:26:53.000Z", "2025-03-14 9:26:53.0 +00:00:00"},
      {"2025-03-14T21:05:07.250+05:30", "2025-03-14 21:05:07.25 +05:30:00"},
      {"2024-02-29T00:00:00.123456789-08:00", "2024-02-29 0:00:00.123456789 -08:00:00"},
      {"2025-03-14t09:26:53-00:00", "2025-03-14 9:26:53.0 +00:00:00"},
      {"2025-02-29T09:26:53Z", std::nullopt},
      {"2025-03-14T24:00:00Z", std::nullopt},
      {"2025-03-14T09:26:53", std::nullopt},
      {"2025-03-14T09:26:53.Z", std::nullopt},
      {"14 March 2025", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(date_text(c.in), c.out);
  }
}

// A mention of the signature wins over one of the network, so a failed signature check isn't shown
// as a connection problem. An error that matches neither group is put after a fixed opening
// instead of being hidden.
TEST(UpdateErrors, PlainSentencesByWhatTheErrorSays) {
  struct Case {
    const char* error;
    const char* sentence;
  } cases[] = {
      {"network request failed: Failed to connect to 127.0.0.1 port 9: Connection refused",
       "Couldn't reach the update server. Check your connection and try again."},
      {"Connection refused",
       "Couldn't reach the update server. Check your connection and try again."},
      {"DNS lookup failed",
       "Couldn't reach the update server. Check your connection and try again."},
      {"the request timed out",
       "Couldn't reach the update server. Check your connection and try again."},
      {"Signature check failed: bad",
       "The update's signature didn't match, so it wasn't installed."},
      {"the network and the signature both failed",
       "The update's signature didn't match, so it wasn't installed."},
      {"the update server answered with status 404",
       "The update didn't go through: the update server answered with status 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(plain(c.error), c.sentence);
  }
}

// Blank text falls back to the built-in endpoint; other text is reported as given, spaces
// included, even when it isn't a URL. The channel is stable when the endpoint equals the built-in
// one and custom otherwise. Only the exact value 1 means unattended: both " 1" and "true" leave it
// false.
TEST(UpdateSetup, ReadsTheEnvironmentOnEveryCall) {
  struct Case {
    std::optional<std::string> url, unattended;
    std::string endpoint, channel;
    bool is_unattended;
  } cases[] = {
      {std::nullopt, std::nullopt, kBuiltIn, "stable", false},
      {"", "1", kBuiltIn, "stable", true},
      {"  \t", "true", kBuiltIn, "stable", false},
      {kBuiltIn, " 1", kBuiltIn, "stable", false},
      {"  https://updates.example/x.json  ", "1 ", "  https://updates.example/x.json  ", "custom",
       false},
      {"not a url", "0", "not a url", "custom", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.value_or("(unset)"));
    ScopedEnv url(kUrlVariable, c.url);
    ScopedEnv unattended(kUnattendedVariable, c.unattended);
    auto record = update_setup(base());
    // Comparing the dumped text pins the order of the keys as well as their values.
    EXPECT_EQ(record.dump(), nlohmann::ordered_json({{"version", "0.6.9"},
                                                     {"channel", c.channel},
                                                     {"endpoint", c.endpoint},
                                                     {"development", false},
                                                     {"platform", "linux-x86_64"},
                                                     {"unattended", c.is_unattended}})
                                 .dump());
  }
}

// The setup record repeats such an address unchanged; the check is where it's refused.
TEST(UpdateCheck, RefusesAnAddressThatIsNotAUrl) {
  ScopedEnv url(kUrlVariable, "not a url");
  Pending pending;
  auto checked = update_check(base(), pending);
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error(), "The update address isn't a valid URL.");
}

TEST(UpdateInstall, NeedsACheckFirst) {
  Pending pending;
  auto installed = update_install(base(), pending, {});
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error(), "Check for updates first.");
}

// read_manifest has three outcomes: an error, a value holding no update, and a value holding one.
// Hence the double dereference of found, first through the expected result, then through the
// optional.
TEST(UpdateManifest, OffersOnlyANewerVersionForThisPlatform) {
  const std::string manifest = R"({
    "version": "0.7.0", "notes": "Faster start.", "pub_date": "2025-03-14T09:26:53Z",
    "platforms": {"linux-x86_64": {"url": "https://d.example/p.tar.gz", "signature": "sig"}}})";
  auto found = plugins::updater::read_manifest(manifest, "linux-x86_64", "0.6.9");
  ASSERT_TRUE(found.has_value()) << found.error();
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ(available_record(**found).dump(),
            R"({"version":"0.7.0","current":"0.6.9","notes":"Faster start.",)"
            R"("date":"2025-03-14 9:26:53.0 +00:00:00"})");

  // The same or a newer current version isn't an error, just nothing to offer.
  for (const char* current : {"0.7.0", "0.7.1"}) {
    SCOPED_TRACE(current);
    auto none = plugins::updater::read_manifest(manifest, "linux-x86_64", current);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
  }
  // A platform the manifest doesn't list is an error that names it, rather than no update.
  auto other = plugins::updater::read_manifest(manifest, "linux-aarch64", "0.6.9");
  ASSERT_FALSE(other.has_value());
  EXPECT_NE(other.error().find("linux-aarch64"), std::string::npos);

  auto bare = plugins::updater::read_manifest(
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://d/p","signature":"s"}}})",
      "linux-x86_64", "0.6.9");
  // Notes and date are optional; when absent they're written as null, so the keys stay in the
  // record.
  ASSERT_TRUE(bare && *bare);
  EXPECT_EQ(available_record(**bare).dump(),
            R"({"version":"1.0.0","current":"0.6.9","notes":null,"date":null})");

  for (const char* broken : {"", "[]", R"({"platforms":{}})", R"({"version":"soon"})"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(plugins::updater::read_manifest(broken, "linux-x86_64", "0.6.9").has_value());
  }
}

// Creating the updater must accept the endpoints and public key that come with the embedded
// assets, so a key it can't use fails here rather than in an installed program.
TEST(UpdateKey, TheBuiltInPublicKeyIsAMinisignKey) {
  const AppContext context = build_context(embedded_assets());
  ASSERT_FALSE(context.config.updater.endpoints.empty());
  auto updater = plugins::updater::Updater::create(
      {context.config.updater.endpoints, context.config.updater.public_key, "0.6.9"});
  EXPECT_TRUE(updater.has_value()) << updater.error();
}

TEST(LastVersion, WrittenAtFirstStartAndAfterAChangeOfVersion) {
  TempDir dir;
  const fs::path config = dir.path() / "config" / "app.pellmora.desktop";
  const fs::path file = config / "last-version";

  // There's no earlier version to compare with, so a first start doesn't count as an update.
  EXPECT_FALSE(opened_after_update(config, "0.6.9")); // first run: folder created too
  EXPECT_EQ(read(file), "0.6.9");

  std::ofstream(file) << "0.6.8";
  EXPECT_TRUE(opened_after_update(config, "0.6.9"));
  EXPECT_EQ(read(file), "0.6.9");

  // A trailing newline doesn't make it a different version, and an equal version causes no
  // rewrite.
  std::ofstream(file) << "0.6.9\n";
  EXPECT_FALSE(opened_after_update(config, "0.6.9"));
  EXPECT_EQ(read(file), "0.6.9\n"); // left as it was

  // Without a config folder there's nothing to compare with, so the answer is false.
  EXPECT_FALSE(opened_after_update(std::nullopt, "0.6.9"));
}

} // namespace
} // namespace pellmora::updates
