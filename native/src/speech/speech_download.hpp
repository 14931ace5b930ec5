#pragma once
// Downloading one Whisper model at a time with curl: a partial file that a later attempt
// resumes, progress at most every 200 ms, cancelling, and the size and SHA-256 checks
// before the file is renamed into place.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace pellmora::speech {

// The user asked the running download to stop.
extern std::atomic<bool> CANCEL;

using ProgressFn = std::function<void(std::string_view phase, std::uint64_t count)>;

// Lets a report through when 200 ms have passed since the last one, or when the count has
// reached the total. The first report always goes out.
class ProgressThrottle {
public:
  using clock = std::chrono::steady_clock;
  ProgressThrottle(std::uint64_t total, clock::time_point now)
      : m_total(total), m_last(now - std::chrono::seconds(1)) {}
  bool should_send(clock::time_point now, std::uint64_t count);

private:
  std::uint64_t m_total;
  clock::time_point m_last;
};

// The file's SHA-256 as 64 lower-case hex digits, reporting ("checking", bytes hashed) after
// each 1 MiB read. Error: the system's error text alone.
result<std::string> sha256_of(const std::filesystem::path& file, const ProgressFn& progress);

// Fetches address into destination through its partial file and keeps it only when its size
// and digest match.
result<void> download_checked(const std::string& address, const std::filesystem::path& destination,
                              std::uint64_t size, const std::string& sha256,
                              const ProgressFn& progress);

// Asks a running download of that model to stop and waits until it has ended.
void cancel_download_of(const std::string& model_name);

// Commands. "model"; progress messages {done, phase, total} go to send_progress.
result<nlohmann::json>
speech_download_model(const nlohmann::json& args,
                      std::function<void(const nlohmann::json&)> send_progress);
// Synchronous; answers null.
result<nlohmann::json> speech_cancel_download();

} // namespace pellmora::speech
