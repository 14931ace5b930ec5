/*
 * Follows a recording from its request headers to the JSON answer, first piece by piece and then
 * in whole runs. In a whole run the clip is saved in a scratch folder, turned into 16 kHz WAV by
 * ffmpeg unless its format is exactly wav, and passed to whisper-cli, whose JSON becomes the text
 * and language of the answer. The programs' arguments are read back from .args files beside them,
 * and words such as WHISPER_FAIL in the recording choose how a run goes wrong. Many of the runs
 * end by checking that no scratch folder is left.
 */
#include "speech/speech_transcribe.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gateway/tool_path.hpp"
#include "tests/unit/child_fakes.hpp"

namespace pellmora::speech {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::SpeechHome;
using Headers = std::map<std::string, std::string>;

// Asks for the base model. The language header is sent even when empty, and an empty one ends up
// as "auto" on whisper's command line.
Headers whisper_headers(const std::string& format, const std::string& language = "") {
  return {
      {"x-engine", "whisper"}, {"x-model", "base"}, {"x-format", format}, {"x-language", language}};
}

// std::getline gives no extra entry for a final newline, so the argument counts below hold whether
// or not the file ends with one.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

TEST(SpeechHeaders, ReadRegardlessOfCaseAndOnlyVisibleAscii) {
  // One control byte such as \x01 makes the whole value read as empty, not just shorter, whereas a
  // tab is let through.
  const Headers headers = {
      {"X-Engine", "whisper"}, {"x-language", "en\x01"}, {"x-format", "we\tbm"}};
  EXPECT_EQ(header(headers, "x-engine"), "whisper");
  EXPECT_EQ(header(headers, "x-language"), "");
  EXPECT_EQ(header(headers, "x-format"), "we\tbm");
  EXPECT_EQ(header(headers, "x-model"), "");
  // The bytes C3 A4 are one UTF-8 letter outside ASCII, so this value reads as empty too, the same
  // as a missing header.
  EXPECT_EQ(header({{"x-model", "sm\xC3\xA4ll"}}, "x-model"), "");
}

TEST(SpeechHeaders, LanguageCodesAndWhatWhisperGets) {
  struct Case {
    std::string language;
    bool valid;
    std::string whisper;
  };
  // Two questions are kept apart here: whether a code is acceptable, and what whisper is told.
  // "en-US" is cut at the separator to "en" and "EN" is lowered, but "english", "e" and "12" are
  // accepted and become "auto". The length limit lies between 20 and 21 characters.
  const std::vector<Case> cases = {
      {"", true, "auto"},
      {"en-US", true, "en"},
      {"zh_Hant", true, "zh"},
      {"EN", true, "en"},
      {"yue", true, "yue"},
      {"english", true, "auto"},
      {"e", true, "auto"},
      {"12", true, "auto"},
      {std::string(20, 'a'), true, "auto"},
      {std::string(21, 'a'), false, ""},
      {"en US", false, ""},
      {"en.US", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(valid_language(c.language), c.valid);
    // Codes that were refused carry no expectation for whisper, so their empty third field is not
    // compared.
    if (c.valid) {
      EXPECT_EQ(whisper_language(c.language), c.whisper);
    }
  }
}

TEST(SpeechHeaders, FormatChoosesTheExtension) {
  for (const char* known : {"webm", "wav", "m4a", "mp4", "mov", "ogg", "mp3", "aac"}) {
    EXPECT_EQ(clip_extension(known), known);
  }
  // The extension becomes part of the clip's file name, so a format must match the list exactly.
  // Another case, a trailing space or a path such as "../wav" all give "bin".
  for (const char* other : {"", "WAV", "flac", "../wav", "wav "}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(clip_extension(other), "bin");
  }
}

TEST(SpeechWhisperJson, JoinsSegmentsThenCollapsesWhiteSpace) {
  struct Case {
    std::string output;
    std::string text;
    std::optional<std::string> language;
  };
  // Segments are joined with nothing between them, so "a" and "b" give "ab", and " Guten" with "
  // Tag " gives " Guten  Tag " before collapsing and trimming make it "Guten Tag". Entries without
  // a string under text are skipped, and a language that isn't a string counts as none. The last
  // case shows that the no-break space and the ideographic space are white space as well.
  const std::vector<Case> cases = {
      {R"({"result":{"language":"de"},"transcription":[{"text":" Guten"},{"text":"  Tag "},{"offsets":{}}]})",
       "Guten Tag", "de"},
      {R"({"transcription":[{"text":"a"},{"text":"b"},"c",{"text":1}]})", "ab", std::nullopt},
      {R"({"transcription":"none","result":{"language":5}})", "", std::nullopt},
      {R"({"result":{"language":"en"}})", "", "en"},
      {R"([1,2])", "", std::nullopt},
      {"{\"transcription\":[{\"text\":\"\\u00a0x\\n\\ty\\u3000\"}]}", "x y", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    auto transcript = read_whisper_json(c.output);
    ASSERT_TRUE(transcript) << transcript.error();
    EXPECT_EQ(transcript->text, c.text);
    EXPECT_EQ(transcript->language, c.language);
  }
  // Valid JSON of an unexpected shape gave an empty transcript above, but text that isn't JSON is
  // an error. Only the start is compared, as the rest of the message varies with the cause.
  auto garbage = read_whisper_json("not json");
  ASSERT_FALSE(garbage);
  EXPECT_TRUE(garbage.error().starts_with("Whisper's answer wasn't readable: ")) << garbage.error();
}

TEST(SpeechScratch, FreshPrivateAndRemovedWhenDropped) {
  SpeechHome home;
  fs::path kept;
  {
    // Both folders exist at the same time, so their names must differ within one process. They are
    // dropped at the end of this block, and the path is copied out to be checked afterwards.
    auto a = Scratch::create();
    auto b = Scratch::create();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path(), b->path());
    EXPECT_EQ(a->path().parent_path(), home.tmp());
    EXPECT_TRUE(a->path().filename().string().starts_with("pellmora-clip-" +
                                                          std::to_string(::getpid()) + "-"));
    // The mask leaves just the nine permission bits, so equality means full access for the owner
    // and none for group or others.
    EXPECT_EQ(fs::status(a->path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // A file inside makes sure that removal copes with a folder that isn't empty.
    testing::write_file(a->path() / "inside", "x");
    kept = a->path();
  }
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_EQ(home.scratch_left(), 0u);
}

// Gives each test a fresh home with whisper-cli and the base model. The small model is left out on
// purpose: the "model missing" case needs one that is in the catalogue but not on disk.
class Transcription : public ::testing::Test {
protected:
  void SetUp() override {
    home.install_whisper();
    home.put_model("ggml-base.bin");
  }
  std::vector<std::string> whisper_args() const {
    return lines_of(testing::read_file(home.exe() / "whisper-cli.args"));
  }
  SpeechHome home;
};

TEST_F(Transcription, WavIsRecognisedAsIs) {
  auto answer = speech_transcribe("RIFF fake wav", whisper_headers("wav"));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->dump(),
            R"({"engine":"whisper.cpp:base","language":"en","text":"heard from clip.wav"})");
  // The arguments file appears when ffmpeg runs, so its absence shows that a WAV skips conversion.
  EXPECT_FALSE(fs::exists(home.bin() / "ffmpeg.args"));

  auto args = whisper_args();
  ASSERT_EQ(args.size(), 13u);
  EXPECT_EQ(args[0], "-m");
  EXPECT_EQ(args[1], (home.models() / "ggml-base.bin").string());
  EXPECT_EQ(args[2], "-f");
  EXPECT_EQ(fs::path(args[3]).filename(), "clip.wav");
  // Two steps up from clip.wav: first the scratch folder, then the temporary folder that holds it.
  EXPECT_EQ(fs::path(args[3]).parent_path().parent_path(), home.tmp());
  EXPECT_EQ(args[4], "-l");
  EXPECT_EQ(args[5], "auto");
  EXPECT_EQ(args[6], "-t");
  // The thread count may depend on the machine, so only its range of 1 to 8 is fixed.
  const int threads = std::stoi(args[7]);
  EXPECT_GE(threads, 1);
  EXPECT_LE(threads, 8);
  // The range stops before index 12, so it covers the four flags at 8 to 11. The value of -of
  // comes last, as the thirteenth argument.
  EXPECT_EQ(std::vector<std::string>(args.begin() + 8, args.begin() + 12),
            (std::vector<std::string>{"-nt", "-np", "-oj", "-of"}));
  // whisper-cli takes -of as a path without an extension, so the JSON lands beside the clip and
  // goes away with the scratch folder.
  EXPECT_EQ(fs::path(args[12]), fs::path(args[3]).parent_path() / "whisper");
  EXPECT_EQ(home.scratch_left(), 0u);
}

TEST_F(Transcription, OtherFormatsAreConvertedFirst) {
  auto answer = speech_transcribe("webm bytes", whisper_headers("webm", "en-GB"));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->dump(),
            R"({"engine":"whisper.cpp:base","language":"en","text":"heard from clip-16k.wav"})");
  auto convert = lines_of(testing::read_file(home.bin() / "ffmpeg.args"));
  ASSERT_EQ(convert.size(), 14u);
  // The folder's name changes with each run, so it is taken from the input argument and used to
  // build the expected list. That also proves the converted file goes into the same folder.
  const fs::path scratch = fs::path(convert[5]).parent_path();
  EXPECT_EQ(convert, (std::vector<std::string>{"-nostdin", "-loglevel", "error", "-y", "-i",
                                               (scratch / "clip.webm").string(), "-vn", "-ac", "1",
                                               "-ar", "16000", "-c:a", "pcm_s16le",
                                               (scratch / "clip-16k.wav").string()}));
  // The region is dropped on the way to whisper: "en-GB" arrives as "en".
  EXPECT_EQ(whisper_args()[5], "en");
  EXPECT_EQ(home.scratch_left(), 0u);

  // Upper-case WAV and unknown formats are saved as "bin" and converted.
  for (const char* format : {"WAV", "flac"}) {
    SCOPED_TRACE(format);
    ASSERT_TRUE(speech_transcribe("bytes", whisper_headers(format)));
    EXPECT_EQ(fs::path(lines_of(testing::read_file(home.bin() / "ffmpeg.args"))[5]).filename(),
              "clip.bin");
  }
}

TEST_F(Transcription, FailuresInOrderAndTheScratchFolderAlwaysGoes) {
  struct Case {
    std::string name;
    std::string body;
    Headers headers;
    std::string error;
  };
  // Rows that fail inside whisper-cli use wav, so ffmpeg plays no part, while the conversion row
  // uses ogg to bring ffmpeg in. A missing engine header reads as empty, hence "called .", and
  // "Whisper" is refused because engine names, unlike header names, are case-sensitive. When
  // whisper-cli leaves nothing usable in its errors, the message shrinks to "Whisper failed."
  const std::vector<Case> cases = {
      {"long language", "x", whisper_headers("wav", std::string(21, 'a')),
       "That isn't a language code."},
      {"empty", "", whisper_headers("wav"), "The recording is empty."},
      {"apple", "x", {{"x-engine", "apple"}}, "Apple's speech engine isn't available here."},
      {"no engine", "x", {}, "There's no speech engine called ."},
      {"other engine", "x", {{"x-engine", "Whisper"}}, "There's no speech engine called Whisper."},
      {"unknown model",
       "x",
       {{"x-engine", "whisper"}, {"x-model", "large"}},
       "There's no Whisper model called large."},
      {"model missing",
       "x",
       {{"x-engine", "whisper"}, {"x-model", "small"}},
       "Download the speech model first."},
      {"conversion fails", "FFMPEG_FAIL", whisper_headers("ogg"),
       "Whisper couldn't read this recording's format on this computer."},
      {"failed run", "WHISPER_FAIL", whisper_headers("wav"),
       "Whisper failed: whisper_init: out of memory"},
      {"no output", "WHISPER_NOTHING", whisper_headers("wav"),
       "Whisper failed: error: failed to read the audio file"},
      {"blank errors", "WHISPER_BLANK", whisper_headers("wav"), "Whisper failed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(speech_transcribe(c.body, c.headers).error(), c.error);
    // Checked after every case, so a folder left behind is reported under the name of the case
    // that left it.
    EXPECT_EQ(home.scratch_left(), 0u);
  }
  auto garbage = speech_transcribe("WHISPER_GARBAGE", whisper_headers("wav"));
  ASSERT_FALSE(garbage);
  EXPECT_TRUE(garbage.error().starts_with("Whisper's answer wasn't readable: ")) << garbage.error();
}

TEST_F(Transcription, OutputWithoutTranscriptOrLanguageStillAnswers) {
  auto answer = speech_transcribe("WHISPER_BARE", whisper_headers("wav"));
  ASSERT_TRUE(answer) << answer.error();
  // An unknown language stays in the answer as null, so readers find the same three keys either
  // way.
  EXPECT_EQ(answer->dump(), R"({"engine":"whisper.cpp:base","language":null,"text":""})");
}

TEST_F(Transcription, AbsentModelHeaderMeansBaseAndBadLanguageBytesMeanAuto) {
  // \x7F is a control character, so the whole language value reads as empty and whisper gets
  // "auto" rather than "fr".
  auto answer = speech_transcribe(
      "x", {{"x-engine", "whisper"}, {"x-format", "wav"}, {"x-language", "fr\x7F"}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ((*answer)["engine"], "whisper.cpp:base");
  EXPECT_EQ(whisper_args()[5], "auto");
}

TEST_F(Transcription, WithoutWhisperCli) {
  fs::remove(home.exe() / "whisper-cli");
  EXPECT_EQ(speech_transcribe("x", whisper_headers("wav")).error(),
            "This build of Pellmora doesn't include Whisper.");
  // A file one byte under the minimum gives the same answer as no file.
  testing::write_file(home.exe() / "whisper-cli", std::string(4095, '#'));
  EXPECT_EQ(speech_transcribe("x", whisper_headers("wav")).error(),
            "This build of Pellmora doesn't include Whisper.");
  EXPECT_EQ(home.scratch_left(), 0u);
}

TEST_F(Transcription, TimeLimitForConversionAndForRecognition) {
  // The limit covers both programs, but the messages differ: an ffmpeg that hangs is reported as
  // an unreadable format, a whisper-cli that hangs as taking too long. The mp3 format is what
  // brings ffmpeg into the first run.
  set_time_limit(300ms);
  EXPECT_EQ(speech_transcribe("FFMPEG_HANG", whisper_headers("mp3")).error(),
            "Whisper couldn't read this recording's format on this computer.");
  EXPECT_EQ(speech_transcribe("WHISPER_HANG", whisper_headers("wav")).error(),
            "Transcribing took too long.");
  EXPECT_EQ(home.scratch_left(), 0u);
}

TEST_F(Transcription, MissingFfmpegMeansTheFormatCantBeRead) {
  testing::TempDir empty;
  testing::ScopedEnv path("PATH", empty.path().string());
  testing::ScopedEnv user("HOME", std::nullopt);
  // tool_path() may name folders beyond the emptied PATH, and an ffmpeg found there would make the
  // expected failure meaningless.
  if (child::find_program("ffmpeg", tool_path()))
    GTEST_SKIP() << "this machine has its own ffmpeg";
  EXPECT_EQ(speech_transcribe("x", whisper_headers("webm")).error(),
            "Whisper couldn't read this recording's format on this computer.");
}

} // namespace
} // namespace pellmora::speech
