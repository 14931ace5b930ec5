/*
 * Checks the application context built from the embedded assets: the product's identity, and the
 * settings of the one window it declares. Both tests read the same context through a shared
 * accessor.
 */
#include "core/context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/assets.hpp"

namespace pellmora {
namespace {

// Built on the first call and kept for the whole run. The reference is const, so one test can't
// change what another sees.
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
  // Stops here on a wrong count, because windows[0] would be invalid for an empty list.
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

} // namespace
} // namespace pellmora
