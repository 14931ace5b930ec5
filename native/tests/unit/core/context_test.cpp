/*
 * Checks the application context built from the embedded assets, which the tests share through one
 * accessor. They pin down the identity, window, content policy, build settings, updater defaults,
 * capability and icon to exact values, so a deliberate change to one of these has to be made here
 * as well. The last test follows the policy into the prepared pages, where script hashes join the
 * configured sources.
 */
#include "core/context.hpp"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "core/assets.hpp"

namespace pellmora {
namespace {

// Built once, on first use, and const, so the order of the tests doesn't matter.
const AppContext& context() {
  static const AppContext built = build_context(embedded_assets());
  return built;
}

TEST(Context, CarriesTheProductIdentity) {
  const auto& c = context();
  EXPECT_EQ(c.config.product_name, "Pellmora");
  EXPECT_EQ(c.config.version, "0.6.9");
  EXPECT_EQ(c.config.identifier, "app.pellmora.desktop");
  EXPECT_EQ(c.package.name, "Pellmora");
  EXPECT_EQ(c.package.version, "0.6.9");
  EXPECT_EQ(c.package.description, "Pellmora desktop app");
  EXPECT_EQ(c.package.short_name, "pellmora");
  EXPECT_EQ(c.assets, &embedded_assets());
}

TEST(Context, DeclaresOnlyTheMainWindow) {
  const auto& windows = context().config.windows;
  ASSERT_EQ(windows.size(), 1u);
  const auto& w = windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.title, "Pellmora");
  EXPECT_EQ(w.width, 1200);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 720);
  EXPECT_EQ(w.min_height, 480);
  EXPECT_FALSE(w.create_at_start);
  EXPECT_FALSE(w.file_drop);
  EXPECT_FALSE(w.background_throttling);
}

TEST(Context, PolicyHasTheSevenDirectivesInOrder) {
  const std::vector<CspDirective> expected = {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "blob:", "https:", "http:"}},
      {"media-src", {"'self'", "blob:", "https:", "http:"}},
      {"frame-src", {"https:", "http://localhost:*", "http://127.0.0.1:*"}},
      {"connect-src",
       {"'self'", "ipc:", "http://ipc.localhost", "https:", "wss:", "http://localhost:*",
        "ws://localhost:*", "http://127.0.0.1:*", "ws://127.0.0.1:*"}},
  };
  const auto& csp = context().config.csp;
  // Equal sizes are required first, since the loop indexes both lists. Comparing by position also
  // checks the order of the directives.
  ASSERT_EQ(csp.size(), expected.size());
  for (std::size_t i = 0; i < csp.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(csp[i].name, expected[i].name);
    EXPECT_EQ(csp[i].sources, expected[i].sources);
  }
}

TEST(Context, BuildSettings) {
  const auto& config = context().config;
  EXPECT_EQ(config.dev_url, "http://localhost:9801");
  EXPECT_EQ(config.frontend_dist, "../dist");
  EXPECT_EQ(config.external_bins,
            (std::vector<std::string>{"binaries/pellmora-gateway", "binaries/whisper-cli"}));
  EXPECT_EQ(config.bundle_icons.size(), 5u);
}

// The updater's key must decode to the two-line minisign public-key file.
TEST(Context, UpdaterDefaultsAreAnEndpointAndAMinisignKey) {
  const auto& updater = context().config.updater;
  ASSERT_EQ(updater.endpoints.size(), 1u);
  EXPECT_TRUE(updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(updater.endpoints[0].ends_with("/pellmora/desktop/latest.json"));

  // In base64, 152 characters decode to 152 / 4 * 3 = 114 bytes. The text has 55 + 1 + 57 = 113,
  // which leaves one byte of padding.
  ASSERT_EQ(updater.public_key.size(), 152u);
  std::string decoded(updater.public_key.size(), '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                      reinterpret_cast<const unsigned char*>(updater.public_key.data()),
                      static_cast<int>(updater.public_key.size()));
  ASSERT_GT(length, 0);
  decoded.resize(length);
  // EVP_DecodeBlock counts padding as zero bytes in the length it returns. They have to go, or the
  // key line would seem one byte too long.
  while (!decoded.empty() && decoded.back() == '\0')
    decoded.pop_back(); // base64 padding

  const auto newline = decoded.find('\n');
  ASSERT_NE(newline, std::string::npos);
  const std::string comment = decoded.substr(0, newline);
  const std::string key = decoded.substr(newline + 1);
  EXPECT_EQ(comment.rfind("untrusted comment: minisign public key ", 0), 0u) << comment;
  EXPECT_EQ(comment.size(), 55u);    // the comment ends with the 16-digit key id
  // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key itself. They take 42
  // / 3 * 4 = 56 characters, and the newline makes 57.
  ASSERT_EQ(key.size(), 57u);        // 42 bytes in base64 and the final newline
  EXPECT_EQ(key.substr(0, 2), "RW"); // "Ed": the signature algorithm
  EXPECT_EQ(key.back(), '\n');
}

TEST(Context, OneCapabilityForMainAndTray) {
  const auto& capabilities = context().capabilities;
  ASSERT_EQ(capabilities.size(), 1u);
  const auto& c = capabilities[0];
  EXPECT_EQ(c.windows, (std::vector<std::string>{"main", "tray"}));
  EXPECT_TRUE(c.local_only);
  EXPECT_EQ(c.opener_allow,
            (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*",
                                      "x-apple.systempreferences:*", "ms-settings:*"}));
}

TEST(Context, WindowIconIsA32PixelSquareWithTransparentCorners) {
  const Icon& icon = context().window_icon;
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 32u * 32u * 4u);
  // Each pixel takes four bytes, with alpha last. For (16, 16) that is (16 * 32 + 16) * 4 + 3 =
  // 2115.
  const auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);
  // The middle of the left edge is opaque, so the picture fills the square and only its corners
  // are cut away.
  EXPECT_EQ(alpha(0, 16), 255);
}

TEST(Context, PreparesBothPages) {
  const auto& pages = context().prepared_pages;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages.at("/index.html").body, lookup(embedded_assets(), "/index.html"));
  EXPECT_EQ(pages.at("/tray.html").body, lookup(embedded_assets(), "/tray.html"));
  // The configured policy allows scripts only from 'self'. The prepared page's policy must
  // continue with at least one script hash straight after it.
  EXPECT_NE(pages.at("/index.html").csp.find("script-src 'self' 'sha256-"), std::string::npos);
}

} // namespace
} // namespace pellmora
