/*
 * Exercises the catalogue, the check for a downloaded model, the lookup of whisper-cli and the
 * status and delete commands. After the first test, every test builds a SpeechHome and puts files
 * under its models, exe or tmp folder; the commands then find them without being given a path,
 * while downloaded is handed the folder. Whether something counts as present turns on its size:
 * the exact catalogue size for a model, a minimum for whisper-cli. The answer to a delete lists
 * the models as the status does, so the delete test reads the new state from it.
 */
#include "speech/speech_models.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/child_fakes.hpp"

namespace pellmora::speech {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScopedEnv;
using testing::SpeechHome;

TEST(SpeechCatalogue, PublishedModelsAndLookupByExactName) {
  Catalogue published = default_catalogue();
  ASSERT_EQ(published.models.size(), 2u);
  EXPECT_EQ(published.models[0].name, "base");
  EXPECT_EQ(published.models[0].file, "ggml-base.bin");
  EXPECT_EQ(published.models[0].size, 147951465u);
  EXPECT_EQ(published.models[1].name, "small");
  EXPECT_EQ(published.models[1].size, 487601967u);
  for (const auto& m : published.models)
    EXPECT_EQ(m.sha256.size(), 64u);
  EXPECT_TRUE(published.address.starts_with("https://"));

  EXPECT_EQ(model("small")->file, "ggml-small.bin");
  // Lookup is case-sensitive and the error repeats the name as it was given, which is why the
  // empty name leaves nothing before the full stop.
  EXPECT_EQ(model("Base").error(), "There's no Whisper model called Base.");
  EXPECT_EQ(model("").error(), "There's no Whisper model called .");
}

TEST(SpeechModels, PartialFileGainsPartAndNeverCounts) {
  EXPECT_EQ(partial_path("/m/ggml-base.bin"), fs::path("/m/ggml-base.bin.part"));
  SpeechHome home;
  fs::create_directories(home.models());
  auto base = *model("base");
  // The partial file gets the full size of the model, so its size can't be what rules it out; only
  // the .part ending does.
  testing::write_file(partial_path(home.models() / base.file), std::string(base.size, 'b'));
  EXPECT_FALSE(downloaded(home.models(), base));
}

TEST(SpeechModels, OnlyTheExactSizeCountsAsDownloaded) {
  SpeechHome home;
  auto base = *model("base");
  fs::create_directories(home.models());
  const fs::path file = home.models() / base.file;
  struct Case {
    std::size_t size;
    bool present;
  };
  // The exact size has to stay the last case, because the file it leaves behind is the one renamed
  // and linked to below.
  for (const Case& c :
       std::vector<Case>{{base.size - 1, false}, {base.size + 1, false}, {base.size, true}}) {
    SCOPED_TRACE(c.size);
    testing::write_file(file, std::string(c.size, 'x'));
    EXPECT_EQ(downloaded(home.models(), base).has_value(), c.present);
  }
  // A link to a file of the right size counts.
  fs::rename(file, home.tmp() / "elsewhere.bin");
  // The rename has freed the model's own name for the link. The answer must be the path of the
  // link, not of its target.
  fs::create_symlink(home.tmp() / "elsewhere.bin", file);
  EXPECT_EQ(downloaded(home.models(), base), file);
}

TEST(SpeechModels, WhisperCliNeedsAtLeast4096Bytes) {
  SpeechHome home;
  const fs::path file = home.exe() / "whisper-cli";
  EXPECT_FALSE(whisper_cli());
  // 4095 bytes is one short of the minimum and 4096 just meets it, so the pair pins the limit from
  // both sides.
  testing::write_file(file, std::string(4095, '#'));
  EXPECT_FALSE(whisper_cli());
  testing::write_file(file, std::string(4096, '#'));
  EXPECT_EQ(whisper_cli(), file);
  fs::remove(file);
  // A folder of the right name must not pass for the program.
  fs::create_directory(file);
  EXPECT_FALSE(whisper_cli());
  fs::remove(file);
  testing::write_file(home.tmp() / "real-whisper", std::string(4096, '#'));
  fs::create_symlink(home.tmp() / "real-whisper", file);
  EXPECT_EQ(whisper_cli(), file);
}

TEST(SpeechStatus, SortedKeysInCatalogueOrder) {
  SpeechHome home;
  home.put_model("ggml-small.bin");
  home.install_whisper();
  auto answer = speech_status();
  ASSERT_TRUE(answer);
  // Comparing the whole dump fixes the key order too: nlohmann::json sorts object keys, while the
  // array keeps base before small.
  EXPECT_EQ(answer->dump(), R"({"apple":false,"downloading":false,"models":[)"
                            R"({"bytes":3000,"downloaded":false,"id":"base"},)"
                            R"({"bytes":5000,"downloaded":true,"id":"small"}],"whisper":true})");
}

TEST(SpeechStatus, WithoutADataFolderStillAnswersButDeleteFails) {
  SpeechHome home;
  home.put_model("ggml-base.bin");
  // The base model is in place, yet with both variables unset its folder can't be found, so the
  // status reports it as not downloaded instead of failing.
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv user("HOME", std::nullopt);
  auto answer = speech_status();
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["models"][0]["downloaded"], false);
  auto deleted = speech_delete_model({{"model", "base"}});
  ASSERT_FALSE(deleted);
  EXPECT_TRUE(deleted.error().starts_with("Couldn't find the app's data folder: "))
      << deleted.error();
}

TEST(SpeechDeleteModel, RemovesTheModelAndItsPartialFile) {
  SpeechHome home;
  home.put_model("ggml-base.bin");
  home.put_model("ggml-small.bin");
  testing::write_file(home.models() / "ggml-base.bin.part", "half");

  // A name that fails the lookup must leave the disk untouched, which the next check confirms.
  EXPECT_EQ(speech_delete_model({{"model", "Base"}}).error(),
            "There's no Whisper model called Base.");
  EXPECT_TRUE(fs::exists(home.models() / "ggml-base.bin"));
  EXPECT_EQ(speech_delete_model(json::object()).error(),
            "invalid args `model` for command `speech_delete_model`: missing required key");

  auto answer = speech_delete_model({{"model", "base"}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_FALSE(fs::exists(home.models() / "ggml-base.bin"));
  EXPECT_FALSE(fs::exists(home.models() / "ggml-base.bin.part"));
  EXPECT_TRUE(fs::exists(home.models() / "ggml-small.bin"));
  EXPECT_EQ((*answer)["models"][0]["downloaded"], false);
  EXPECT_EQ((*answer)["models"][1]["downloaded"], true);

  // Nothing left to delete is still a success.
  EXPECT_TRUE(speech_delete_model({{"model", "base"}}));
}

} // namespace
} // namespace pellmora::speech
