#pragma once
// The gateway commands the web client invokes, their input checks, and
// "open_in_claude_code". Each command blocks while it runs the gateway program; the command
// registry runs the task commands on the blocking pool.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "gateway/gateway_runner.hpp"

namespace pellmora::gateway {

// The workspace servers issue computer tokens with this prefix; the web client keeps the same
// value in web/src/lib/computerToken.ts.
inline constexpr std::string_view kComputerTokenPrefix = "pc_";

inline constexpr const char* kNotInstalledApp =
    "Agents run in the background from the installed Pellmora app. This copy is a test or "
    "development build, so it leaves that alone: open the installed app instead.";

// "https://" or "http://", at most 2048 bytes, no white space or control character.
bool valid_server(std::string_view server);
// The prefix, then 20 to 200 ASCII letters, digits, "-" and "_".
bool valid_token(std::string_view token);
// 1 to 64 bytes: a letter or digit, then letters, digits, ".", "-" and "_".
bool valid_distro(std::string_view distro);

// "service", action ("install" or "uninstall"), "--json"; refused unless this copy manages
// the background service.
Outcome gateway_service(std::string_view action);

// Task commands. The status record goes to the tray before it is answered.
result<nlohmann::json> gateway_status();
result<nlohmann::json> gateway_connect(const nlohmann::json& args);    // "server", "token"
result<nlohmann::json> gateway_disconnect(const nlohmann::json& args); // "token", "server"
result<nlohmann::json> gateway_keep_running();
// "choice", "distro", "quick"; answers the gateway's reply unchanged.
result<nlohmann::json> gateway_claude_where(const nlohmann::json& args);

// Synchronous; checks the request, then declines on this platform.
result<nlohmann::json> open_in_claude_code(const std::string& mode, const std::string& session,
                                           const std::string& cwd,
                                           const std::optional<std::string>& runtime);

} // namespace pellmora::gateway
