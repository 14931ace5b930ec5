#pragma once
// Self-update: what this copy is and where it looks ("update_setup"), asking the update
// server ("update_check"), installing the kept update with progress ("update_install"),
// starting the new version ("update_restart"), and noticing the first start after a
// change of version ("last-version").
//
// "update_check" and "update_install" block on the network: run them on the runtime's
// blocking pool, never on the event loop.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "layer/plugins/updater.hpp"

namespace pellmora::updates {

using plugins::updater::Config;
using plugins::updater::Update;

// The managed record: the update found by the last check.
struct Pending {
  std::mutex mutex;
  std::optional<Update> update;
};

inline constexpr const char* kUrlVariable = "PELLMORA_UPDATE_URL";
inline constexpr const char* kUnattendedVariable = "PELLMORA_UPDATE_UNATTENDED";
inline constexpr const char* kPlatform = "linux-x86_64";

// The two variables as read for one call; nothing when unset.
struct Environment {
  std::optional<std::string> update_url;
  std::optional<std::string> unattended;
  static Environment read();
};

// PELLMORA_UPDATE_URL when set and not blank (untrimmed), else the built-in address.
std::string endpoint(const Config& base, const Environment& env);
// UpdateSetup {version, channel, endpoint, development, platform, unattended}.
nlohmann::ordered_json setup_record(const Config& base, const Environment& env);
// An RFC 3339 time as "2025-03-14 9:26:53.0 +00:00:00"; nothing when it doesn't parse.
std::optional<std::string> date_text(std::string_view rfc3339);
// Available {version, current, notes, date}.
nlohmann::ordered_json available_record(const Update& update);
// The sentence the page shows for an updater error; the error goes to standard error.
std::string plain(std::string_view error);

// Commands.
nlohmann::ordered_json update_setup(const Config& base);
// Available, or null when there is no newer version.
result<nlohmann::ordered_json> update_check(const Config& base, Pending& pending);
// `send` gets the install channel's messages: started, progress..., finished.
using Send = std::function<void(const nlohmann::json& message)>;
result<nlohmann::json> update_install(const Config& base, Pending& pending, const Send& send);
// Starts the program again with the same arguments and ends this process at once,
// skipping every exit step. Returns only when the new copy could not be started.
result<> update_restart(const Config& base);

// True when "last-version" in `config_dir` named another version; (re)writes it.
bool opened_after_update(const std::optional<std::filesystem::path>& config_dir,
                         const std::string& version);
// The same in the application's configuration folder.
bool opened_after_update(const std::string& version);

} // namespace pellmora::updates
