#pragma once
// Native events to pages. Modules emit through here; start-up connects the sink to
// the window layer, and tests connect their own.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace pellmora::events {

// label empty: every window; otherwise only the window with that label.
using Sink = std::function<void(const std::string& label, const std::string& event,
                                const nlohmann::json& payload)>;

void set_sink(Sink sink);

// Safe from any thread; the sink is responsible for reaching the main loop.
void emit_all(const std::string& event, const nlohmann::json& payload);
void emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload);

} // namespace pellmora::events
