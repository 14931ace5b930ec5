#pragma once
// The shared state behind a Responder and its Channels. The application fills in where
// answers and channel messages go; tests use Responder::capture.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace pellmora::layer::detail {

struct CallState {
  std::string command;
  std::atomic<bool> settled{false};
  // Channel messages sent by this call so far; the answer carries the count so the page
  // can wait for every message that preceded it.
  std::atomic<std::uint64_t> sent{0};
  // Receives the answer once, on the answering thread.
  std::function<void(bool ok, nlohmann::ordered_json payload, std::uint64_t sent)> deliver;
  // Receives each channel message, on the sending thread, after `sent` has counted it.
  std::function<void(std::uint64_t channel, const nlohmann::json& message)> on_message;

  CallState() = default;
  CallState(const CallState&) = delete;
  CallState& operator=(const CallState&) = delete;
  ~CallState();

  // True when this was the first answer.
  bool settle(bool ok, nlohmann::ordered_json payload);
};

struct ChannelState {
  std::shared_ptr<CallState> call;
  std::uint64_t id = 0;
};

// The key under which the page side writes a channel argument: {"__pellmoraChannel": id}.
inline constexpr const char* kChannelKey = "__pellmoraChannel";

} // namespace pellmora::layer::detail
