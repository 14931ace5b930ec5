#pragma once
// The gateway status record, and keeping the gateway's background service current at start.

#include <filesystem>

#include <nlohmann/json.hpp>

namespace pellmora::gateway {

// {"available": false} without the gateway program; otherwise {available, error,
// managesService, service, status} from the "status" and "service status" runs. Never fails.
nlohmann::json status_now();

// Whether a "status" reply says this computer is connected: a non-empty "connections"
// array, or, when "connections" is no array, a non-empty "server" string.
bool is_connected(const nlohmann::json& status_reply);

// Whether a "service status" reply calls for a reinstall: the service is installed and this
// start follows an update, or it is not running, or it runs another program than own_gateway.
bool should_reinstall(const nlohmann::json& service_reply, const std::filesystem::path& own_gateway,
                      bool after_update);

// Run once at start-up on a thread of its own. Reinstalls the background service when this
// copy manages it, the computer is connected and the service needs it.
void refresh_gateway_service(bool after_update);

} // namespace pellmora::gateway
