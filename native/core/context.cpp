/*
 * Assembles the application context from compiled-in values and the embedded tables it's given.
 * Configuration comes first, because its policy directives are needed to render the header of each
 * prepared page. Pages are then decompressed and stored beside their header. The context owns
 * those copies but only borrows the asset tables.
 */
#include "core/context.hpp"

#include "core/assets.hpp"
#include "core/serve.hpp"
#include "core/window_icon.hpp"

namespace pellmora {
namespace {

// The window layer serves pages from "app://localhost" and answers commands at this
// pseudo-host over plain HTTP.
constexpr const char* kBridgeOrigin = "http://ipc.localhost";

// Default update source; the updater may replace it from its own settings.
constexpr const char* kUpdateEndpoint =
    "https://downloads.pellmora.app/pellmora/desktop/latest.json";
// Base64 of our minisign public-key file (key id E640F21801AA8941). The secret key is
// kept off this repository.
constexpr const char* kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRTY0MEYyMTgwMUFBODk0MQpSV1JCaWFvQkdQ"
    "SkE1cGxvelZrd1NSeEtzbXFYRGZTL3IzWTNrUmJqUHpjMm1Bd3NIT3E2Z1JtTQo=";

Config make_config() {
  Config config;
  config.product_name = "Pellmora";
  config.version = "0.6.9";
  config.identifier = "app.pellmora.desktop";

  WindowDeclaration main;
  // The capability below lists its windows by this label, so renaming one means renaming the
  // other.
  main.label = "main";
  main.page = "index.html";
  main.title = "Pellmora";
  // The floor benchmark opens its window at the same 1200 by 800 so that the figures compare;
  // change both together.
  main.width = 1200;
  main.height = 800;
  main.min_width = 720;
  main.min_height = 480;
  main.create_at_start = false; // the setup hook builds it
  main.file_drop = false;       // drops reach the page's own handling
  main.background_throttling = false;
  config.windows.push_back(main);

  config.csp = {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "blob:", "https:", "http:"}},
      {"media-src", {"'self'", "blob:", "https:", "http:"}},
      {"frame-src", {"https:", "http://localhost:*", "http://127.0.0.1:*"}},
      {"connect-src",
       {"'self'", "ipc:", kBridgeOrigin, "https:", "wss:", "http://localhost:*", "ws://localhost:*",
        "http://127.0.0.1:*", "ws://127.0.0.1:*"}},
  };

  config.dev_url = "http://localhost:9801";
  config.frontend_dist = "../dist";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  config.external_bins = {"binaries/pellmora-gateway", "binaries/whisper-cli"};
  config.updater.endpoints = {kUpdateEndpoint};
  config.updater.public_key = kUpdatePublicKey;
  return config;
}

Capability make_capability() {
  Capability capability;
  capability.identifier = "default";
  capability.windows = {"main", "tray"};
  capability.local_only = true;
  capability.permissions = {
      "event:default",
      "path:default",
      "app:default",
      "window:default",
      "webview:default",
      "image:default",
      "resources:default",
      "menu:default",
      "tray:default",
      "window:allow-start-dragging",
      "window:allow-toggle-maximize",
      "window:allow-set-badge-count",
      "webview:allow-set-webview-zoom",
      "notification:default",
      "opener:allow-open-url",
      "opener:allow-reveal-item-in-dir",
      "dialog:allow-open",
      "clipboard:allow-write-text",
      "clipboard:allow-read-image",
  };
  // The grant "opener:allow-open-url" names no addresses; these patterns do. A "file:" address,
  // for one, matches none of them.
  capability.opener_allow = {
      "mailto:*", "tel:*", "http://*", "https://*", "x-apple.systempreferences:*", "ms-settings:*"};
  return capability;
}

} // namespace

AppContext build_context(const EmbeddedAssets& assets) {
  AppContext context;
  context.config = make_config();
  // The version is also written in `make_config`; the two have to be changed together.
  context.package = {"Pellmora", "0.6.9", "Pellmora desktop app", "pellmora"};
  context.window_icon = draw_window_icon();
  context.capabilities = {make_capability()};
  // Borrowed, so the tables must outlive the context and its copies.
  context.assets = &assets;

  for (const PageHashes& page : assets.pages.entries) {
    auto body = lookup(assets, page.path);
    if (!body)
      continue; // serve() reports the damaged entry when asked for it
    // The header is rendered from the shared script hashes plus this page's own, so a page's
    // inline hashes don't reach the policy of another page.
    context.prepared_pages.emplace(
        std::string(page.path),
        PreparedPage{std::move(*body), content_security_policy(context.config.csp,
                                                               assets.script_hashes, page.hashes)});
  }
  return context;
}

} // namespace pellmora
