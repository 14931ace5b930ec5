/*
 * Holds the model catalogue and answers questions about the files on disk, which are examined
 * afresh on each call instead of being remembered. The catalogue sits behind a mutex and is handed
 * out as a copy. model_request turns a command's arguments into a catalogue entry and folder for
 * both the download and delete commands, and both of them answer with status() when they succeed.
 */
#include "speech/speech_models.hpp"

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <system_error>

#include "core/text.hpp"
#include "gateway/gateway_args.hpp"
#include "shell/paths.hpp"
#include "speech/speech_download.hpp"

namespace pellmora::speech {
namespace fs = std::filesystem;

// Claimed and cleared by speech_download_model; status() merely reports it.
std::atomic<bool> DOWNLOADING{false};

namespace {

std::mutex g_catalogue_mutex;
std::shared_ptr<const Catalogue> g_catalogue;

} // namespace

Catalogue default_catalogue() {
  return {
      {
          {"base", "ggml-base.bin",
           "60ed5bc3dd14eea856493d334349b405782ddcaf0028d4b5df4088345fba2efe", 147951465},
          {"small", "ggml-small.bin",
           "1be3a9b2063867b937e64e2ec7483364a79917e157fa98c5d94b5c1fffea987b", 487601967},
      },
      "https://huggingface.co/ggerganov/whisper.cpp/resolve/"
      "5359861c739e955e79d9a303bcbc70fb988958b1/{}",
  };
}

// Built on first use. Callers get their own copy, so a set_catalogue call during their loop
// doesn't disturb it.
Catalogue catalogue() {
  std::lock_guard lock(g_catalogue_mutex);
  if (!g_catalogue)
    g_catalogue = std::make_shared<const Catalogue>(default_catalogue());
  return *g_catalogue;
}

void set_catalogue(Catalogue next) {
  std::lock_guard lock(g_catalogue_mutex);
  if (next.models.empty())
    g_catalogue.reset();
  else
    g_catalogue = std::make_shared<const Catalogue>(std::move(next));
}

result<Model> model(std::string_view name) {
  // The range refers to a member of the returned copy, which keeps that copy alive for the whole
  // loop.
  for (const auto& m : catalogue().models) {
    if (m.name == name)
      return m;
  }
  return fail(fill("There's no Whisper model called {}.", name));
}

result<fs::path> models_dir() {
  auto data = paths::data_dir();
  if (!data)
    return fail("Couldn't find the app's data folder: the home folder isn't known");
  return *data / "models";
}

// Compares the length alone. The digest was checked before the download was renamed to this name,
// so status() needn't hash hundreds of megabytes.
std::optional<fs::path> downloaded(const fs::path& folder, const Model& m) {
  fs::path file = folder / m.file;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != m.size) {
    return std::nullopt;
  }
  return file;
}

fs::path partial_path(const fs::path& model_file) {
  fs::path p = model_file;
  return p.replace_extension("bin.part");
}

std::optional<fs::path> whisper_cli() {
  auto dir = paths::executable_dir();
  if (!dir)
    return std::nullopt;
  fs::path file = *dir / "whisper-cli";
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 4096) {
    return std::nullopt;
  }
  return file;
}

// An unknown data folder isn't an error here: the models are then listed as not downloaded.
nlohmann::json status() {
  auto folder = models_dir();
  nlohmann::json models = nlohmann::json::array();
  for (const auto& m : catalogue().models) {
    models.push_back({{"bytes", m.size},
                      {"downloaded", folder && downloaded(*folder, m).has_value()},
                      {"id", m.name}});
  }
  return {{"apple", false},
          {"downloading", DOWNLOADING.load()},
          {"models", std::move(models)},
          {"whisper", whisper_cli().has_value()}};
}

result<nlohmann::json> speech_status() {
  return status();
}

result<ModelRequest> model_request(const nlohmann::json& args, std::string_view command) {
  auto name = task_args::required_string(args, command, "model");
  if (!name)
    return fail(name.error());
  auto entry = model(*name);
  if (!entry)
    return fail(entry.error());
  auto folder = models_dir();
  if (!folder)
    return fail(folder.error());
  return ModelRequest{std::move(*entry), std::move(*folder)};
}

result<nlohmann::json> speech_delete_model(const nlohmann::json& args) {
  auto request = model_request(args, "speech_delete_model");
  if (!request)
    return fail(request.error());
  // The path is built from the catalogue's file name, not from the caller's text, so a request can
  // only name a catalogue model.
  const fs::path file = request->folder / request->model.file;
  cancel_download_of(request->model.name);
  // Removal errors, such as a missing file, aren't reported; the returned status looks at the disk
  // again and shows whether the model is still there.
  std::error_code ignored;
  fs::remove(file, ignored);
  fs::remove(partial_path(file), ignored);
  return status();
}

} // namespace pellmora::speech
