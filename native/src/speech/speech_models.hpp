#pragma once
// Local speech-to-text: the catalogue of Whisper models, where they live, the speech engine
// shipped beside the executable, and the speech status the web client reads.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace pellmora::speech {

struct Model {
  std::string name;   // id the commands and the web client use
  std::string file;   // file name in the models folder
  std::string sha256; // published digest, 64 lower-case hex digits
  std::uint64_t size; // exact length in bytes
};

struct Catalogue {
  std::vector<Model> models;
  std::string address; // download address with "{}" where the model's file name goes
};

// The published models and their pinned download address.
Catalogue default_catalogue();
Catalogue catalogue();
// Tests point the catalogue at small local files; an empty catalogue restores the default.
void set_catalogue(Catalogue catalogue);

// The catalogue entry named exactly so, or "There's no Whisper model called {}.".
result<Model> model(std::string_view name);
// The data folder's "models" folder (not created here).
result<std::filesystem::path> models_dir();
// The model file in folder when it has exactly the catalogue size.
std::optional<std::filesystem::path> downloaded(const std::filesystem::path& folder,
                                                const Model& model);
// Where a download in progress keeps its bytes: the extension replaced by "bin.part", so
// "ggml-base.bin" becomes "ggml-base.bin.part".
std::filesystem::path partial_path(const std::filesystem::path& model_file);
// "whisper-cli" beside the executable: a regular file of at least 4096 bytes.
std::optional<std::filesystem::path> whisper_cli();

// A command's "model" argument, looked up, with the models folder.
struct ModelRequest {
  Model model;
  std::filesystem::path folder;
};
// Reads "model", looks it up and resolves the models folder; the first failure is the answer.
result<ModelRequest> model_request(const nlohmann::json& args, std::string_view command);

// A model download owns the downloader.
extern std::atomic<bool> DOWNLOADING;

// {apple, downloading, models [{bytes, downloaded, id}], whisper}, keys sorted.
nlohmann::json status();

// Commands.
result<nlohmann::json> speech_status();
// "model": removes the model and its partial file. A download of that model is cancelled
// first, so it can't put the file back afterwards.
result<nlohmann::json> speech_delete_model(const nlohmann::json& args);

} // namespace pellmora::speech
