#pragma once
// The updater: reads our update manifest, decides whether it offers a newer version,
// downloads the package with progress, verifies its minisign signature against the
// configured public key, and installs it by swapping the program folder. Blocking calls:
// run them off the event loop. The manifest format is described in docs/updates.md.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "layer/plugin.hpp"
#include "layer/plugins/minisign.hpp"

namespace pellmora::plugins::updater {

struct Config {
  std::vector<std::string> endpoints; // manifest addresses, tried in order
  std::string public_key;             // minisign public key (see minisign::parse_public_key)
  std::string current_version;
  std::string target = "linux-x86_64";  // the manifest's platform key
  std::filesystem::path program_folder; // replaced on install
  std::string executable_name;          // must be in every package
};

struct Update {
  std::string version;
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<std::string> date; // as the manifest wrote it (RFC 3339)
  std::string url;
  std::string signature; // text of the ".minisig" file
};

// Reads a manifest: the update it offers for `target` when that is newer than `current`,
// nothing when it is not.
result<std::optional<Update>> read_manifest(std::string_view json, const std::string& target,
                                            const std::string& current);

// One received chunk's length and the size the server announced, if any.
using ChunkCallback = std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

class Updater {
public:
  // Fails when there is no endpoint or the public key is not a minisign key.
  static result<Updater> create(Config config);

  // Asks the endpoints in turn; the first answer counts. No update: nothing.
  result<std::optional<Update>> check() const;

  // Downloads the package, calls `on_finished` once it is complete, then verifies and
  // installs it. Nothing is replaced unless the signature verifies.
  result<> download_and_install(const Update& update, const ChunkCallback& on_chunk,
                                const std::function<void()>& on_finished) const;

  const Config& config() const { return m_config; }

private:
  Updater(Config config, minisign::PublicKey key) : m_config(std::move(config)), m_key(key) {}
  Config m_config;
  minisign::PublicKey m_key;
};

// Holds the updater's settings: the endpoint and public key of the application
// configuration, the package version, and the program folder as it was at start (the
// running executable's path no longer names it once an update has replaced the folder).
// Pages reach the updater only through the program's update commands.
class UpdaterPlugin : public layer::Plugin {
public:
  UpdaterPlugin() = default;
  // Settings given up front (tests); initialize() then keeps them.
  explicit UpdaterPlugin(Config config) : m_config(std::move(config)), m_given(true) {}
  std::string name() const override { return "updater"; }
  result<> initialize(layer::App& app) override;
  const Config& config() const { return m_config; }

private:
  Config m_config;
  bool m_given = false;
};

} // namespace pellmora::plugins::updater
