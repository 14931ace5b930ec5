#pragma once
// Turning a recording into text on this computer: the recording goes into a private scratch
// folder, is converted to 16 kHz mono WAV by ffmpeg unless it is WAV already, and whisper-cli
// recognises it with a downloaded model.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "gateway/child_process.hpp"

namespace pellmora::speech {

// What the registry answers when the recording arrives as JSON instead of raw bytes.
inline constexpr const char* kRawBodyRequired = "Send the recording as raw bytes.";

// Owns a fresh, private scratch folder ("pellmora-clip-..." in the temporary folder) and
// removes it with everything in it when it goes.
class Scratch {
public:
  static result<Scratch> create();
  Scratch(Scratch&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
  Scratch& operator=(Scratch&&) = delete;
  Scratch(const Scratch&) = delete;
  ~Scratch();
  const std::filesystem::path& path() const { return m_path; }

private:
  explicit Scratch(std::filesystem::path path) : m_path(std::move(path)) {}
  std::filesystem::path m_path;
};

// The header's value, or the empty text when it is missing or holds anything but tab and
// visible ASCII. Names match regardless of letter case.
std::string header(const std::map<std::string, std::string>& headers, std::string_view name);
// Empty, or at most 20 ASCII letters, digits, "-" and "_".
bool valid_language(std::string_view language);
// The language whisper-cli gets: the part before "-" or "_", lower-cased, when it is two or
// three letters; otherwise "auto".
std::string whisper_language(std::string_view language);
// The saved recording's extension for an "x-format" value.
std::string clip_extension(std::string_view format);
// Runs of white space become one space; none at either end.
std::string collapse_white_space(std::string_view text);

struct Transcript {
  std::string text;
  std::optional<std::string> language;
};
// whisper-cli's JSON output: segment texts joined and collapsed, and "/result/language".
result<Transcript> read_whisper_json(std::string_view text);

// One run of a child program under the speech time limit.
result<child::Finished> run(const child::Spec& spec);

result<nlohmann::json> transcribe(const std::string& engine, const std::string& model_name,
                                  const std::string& format, const std::string& language,
                                  std::string audio);
result<nlohmann::json>
transcribe_whisper(const std::filesystem::path& whisper, const std::filesystem::path& model_path,
                   const std::string& model_name, const std::filesystem::path& clip,
                   const std::filesystem::path& scratch, const std::string& language);

// The command: the recording as the body, "x-engine", "x-model", "x-format" and
// "x-language" as headers. Answers {engine, language, text}.
result<nlohmann::json> speech_transcribe(std::string body,
                                         std::map<std::string, std::string> headers);

// 600 s normally, for each child run on its own; tests shorten it.
void set_time_limit(std::chrono::milliseconds limit);

} // namespace pellmora::speech
