#pragma once
// One short run of the gateway program shipped beside the executable: an argument vector
// ending in "--json", one JSON reply read from its standard output, or a message.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "gateway/child_process.hpp"

namespace pellmora::gateway {

inline constexpr const char* kProgramName = "pellmora-gateway";
inline constexpr const char* kMissing = "This build of Pellmora doesn't include the gateway.";
inline constexpr const char* kTimedOut = "The gateway didn't answer within a minute.";

// A run's outcome: the reply (JSON null when there was none) or a message for the user.
using Outcome = result<nlohmann::json>;

// The gateway program beside the executable, when it is a regular file. Looked up afresh.
std::optional<std::filesystem::path> gateway_binary();

// Runs the gateway program; blocks for at most the time limit. input, when given, goes to
// its standard input (used to pass secrets without putting them on the command line).
Outcome run_gateway(const std::vector<std::string>& args,
                    std::optional<std::string> input = std::nullopt);

// The reply in a run's standard output: the whole trimmed text as one JSON value, else the
// last line beginning with "{" that parses on its own.
std::optional<nlohmann::json> find_reply(std::string_view out);

// The message for a run that failed: the reply's "error" string, else the last non-blank
// line of standard error, else "The gateway stopped (...)".
std::string failure_message(const std::optional<nlohmann::json>& reply, std::string_view err,
                            const child::Exit& exit);

// The outcome of a finished run, by the rules above.
Outcome outcome_of(const child::Finished& finished);

// 60 s normally; tests shorten it.
void set_time_limit(std::chrono::milliseconds limit);
std::chrono::milliseconds time_limit();

} // namespace pellmora::gateway
