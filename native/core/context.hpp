#pragma once
// The application context: compiled-in configuration, package information, the
// window icon, page permissions and the embedded web client. Built once per start.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pellmora {

struct EmbeddedAssets; // generated tables, see assets.hpp

struct WindowDeclaration {
  std::string label;
  std::string page; // "index.html"
  std::string title;
  double width = 0, height = 0;
  double min_width = 0, min_height = 0;
  bool create_at_start = false;
  bool file_drop = false;
  bool background_throttling = false;
};

// One content security policy directive with its sources in order.
struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string public_key; // base64 of the minisign public-key file
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowDeclaration> windows;
  std::vector<CspDirective> csp;
  std::string dev_url;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  std::vector<std::string> external_bins;
  UpdaterSettings updater;
};

struct PackageInfo {
  std::string name, version, description, short_name;
};

struct Icon {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Page permissions: which windows and which grants. Only local pages apply.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  bool local_only = true;
  std::vector<std::string> permissions;
  std::vector<std::string> opener_allow; // URL patterns the opener may open
};

// An HTML page decompressed once, with its Content-Security-Policy header.
struct PreparedPage {
  std::string body;
  std::string csp;
};

struct AppContext {
  Config config;
  PackageInfo package;
  Icon window_icon;
  std::vector<Capability> capabilities;
  const EmbeddedAssets* assets = nullptr;
  // Pages are small and loaded on every navigation, so build_context decompresses them once
  // and renders their policy header from `config.csp`. serve() works without them too.
  std::map<std::string, PreparedPage, std::less<>> prepared_pages;
};

// Builds the context for the given embedded tables. Pure: reads no files or environment.
AppContext build_context(const EmbeddedAssets& assets);

} // namespace pellmora
