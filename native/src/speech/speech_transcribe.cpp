/*
 * Turns a recorded clip into text by running the whisper-cli program on it. speech_transcribe
 * reads the options from request headers; transcribe saves the clip in a scratch folder and checks
 * engine, program and model; transcribe_whisper converts the clip if necessary, runs the engine
 * and reads the JSON file it leaves. Both child processes go through run, which applies the shared
 * time limit. The scratch folder belongs to transcribe and is removed when that returns, so the
 * paths inside it are good only until then.
 */
#include "speech/speech_transcribe.hpp"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "core/text.hpp"
#include "gateway/tool_path.hpp"
#include "speech/speech_models.hpp"

namespace pellmora::speech {
namespace fs = std::filesystem;

namespace {

// 600,000 ms is ten minutes. It applies to each child process separately, so a clip that is
// converted first may take up to twice that.
std::atomic<long long> g_limit_ms{600'000};

bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Prefers the CPUs this process may run on over the machine's total, and caps the result at 8: 16
// allowed CPUs give 8 threads, 2 give 2. If neither source knows, it uses 4.
int whisper_threads() {
  int available = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    available = CPU_COUNT(&set);
  if (available <= 0)
    available = static_cast<int>(std::thread::hardware_concurrency());
  if (available <= 0)
    return 4;
  return std::min(available, 8);
}

std::string text_path(const fs::path& p) {
  return child::lossy_utf8(p.native());
}

result<void> save(const fs::path& file, std::string_view bytes) {
  // O_EXCL makes this fail if the file already exists, and mode 0600 keeps the recording private
  // to the user.
  child::unique_fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd)
    return fail(child::os_error(errno));
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd.get(), bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR)
        continue;
      return fail(child::os_error(errno));
    }
    // write may take fewer bytes than offered; the loop carries on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  // Closed by hand because a write error can surface as late as close. release() gives up the
  // descriptor first, so the destructor doesn't close it a second time.
  if (::close(fd.release()) != 0)
    return fail(child::os_error(errno));
  return {};
}

std::optional<std::string> read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (!child::valid_utf8(text))
    return std::nullopt;
  return text;
}

std::string whisper_failed(std::string_view err) {
  if (auto line = child::last_nonblank_line(err))
    return fill("Whisper failed: {}", *line);
  return "Whisper failed.";
}

} // namespace

void set_time_limit(std::chrono::milliseconds limit) {
  g_limit_ms.store(limit.count());
}

result<Scratch> Scratch::create() {
  // An empty TMPDIR counts as unset, and both lead to /tmp.
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
  std::error_code ec;
  fs::create_directories(base, ec);
  if (ec)
    return fail(fill("Couldn't make a scratch folder: {}", child::os_error(ec.value())));
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // Always a new folder of our own (mode 0700), never one that happens to exist already.
  std::string pattern =
      (base / fill("pellmora-clip-{}-{}-XXXXXX", ::getpid(), nanos < 0 ? 0 : nanos)).string();
  // mkdtemp replaces the X characters inside pattern itself, so afterwards pattern holds the real
  // folder name.
  if (!::mkdtemp(pattern.data())) {
    return fail(fill("Couldn't make a scratch folder: {}", child::os_error(errno)));
  }
  return Scratch(fs::path(pattern));
}

Scratch::~Scratch() {
  if (m_path.empty())
    return;
  std::error_code ignored;
  fs::remove_all(m_path, ignored);
}

// Compares names without regard to ASCII case. A matching header whose value has a character
// outside tab and printable ASCII gives an empty string, just like a missing header.
std::string header(const std::map<std::string, std::string>& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (key.size() != name.size())
      continue;
    bool same = true;
    for (std::size_t i = 0; same && i < key.size(); ++i)
      same = ascii_lower(key[i]) == ascii_lower(name[i]);
    if (!same)
      continue;
    for (char c : value) {
      // Bytes from 0x80 up are caught either way: where char is signed they are negative and fall
      // below 0x20, otherwise they exceed 0x7E.
      if (c != '\t' && (c < 0x20 || c > 0x7E))
        return {};
    }
    return value;
  }
  return {};
}

// An empty language passes, and whisper_language later turns it into "auto".
bool valid_language(std::string_view language) {
  if (language.size() > 20)
    return false;
  for (char c : language) {
    if (!ascii_alnum(c) && c != '-' && c != '_')
      return false;
  }
  return true;
}

std::string whisper_language(std::string_view language) {
  // Keeps the part before the first "-" or "_": "en-US" gives "en" and "PT_br" gives "pt". Without
  // a separator the whole text is kept, and a result that isn't two or three letters becomes
  // "auto".
  std::string code(language.substr(0, language.find_first_of("-_")));
  for (char& c : code)
    c = ascii_lower(c);
  const bool letters = code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
  if ((code.size() == 2 || code.size() == 3) && letters)
    return code;
  return "auto";
}

// The match is exact, so "WAV" gives "bin". Returning a name from the list keeps the caller's text
// out of the clip's file name.
std::string clip_extension(std::string_view format) {
  for (const char* known : {"webm", "wav", "m4a", "mp4", "mov", "ogg", "mp3", "aac"}) {
    if (format == known)
      return known;
  }
  return "bin";
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    auto c = child::next_code_point(text, i);
    if (c && child::is_white_space(*c)) {
      // A space is only noted here and written before the next visible character, so leading and
      // trailing white space vanish: "  a \n b " becomes "a b".
      pending_space = !out.empty();
      continue;
    }
    if (pending_space)
      out += ' ';
    pending_space = false;
    out.append(text.substr(at, i - at));
  }
  return out;
}

// Unparsable JSON is the one error. Missing or oddly typed parts are skipped, so an answer without
// segments gives an empty text, and one without a language gives nullopt.
result<Transcript> read_whisper_json(std::string_view text) {
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return fail(fill("Whisper's answer wasn't readable: {}", e.what()));
  }
  std::string joined;
  if (value.is_object()) {
    auto segments = value.find("transcription");
    if (segments != value.end() && segments->is_array()) {
      for (const auto& segment : *segments) {
        if (!segment.is_object())
          continue;
        auto t = segment.find("text");
        // Segments are joined with nothing between them, so words stay apart only by the white
        // space in the segments themselves.
        if (t != segment.end() && t->is_string())
          joined += t->get<std::string>();
      }
    }
  }
  Transcript out{collapse_white_space(joined), std::nullopt};
  if (value.is_object()) {
    auto result = value.find("result");
    if (result != value.end() && result->is_object()) {
      auto lang = result->find("language");
      if (lang != result->end() && lang->is_string())
        out.language = lang->get<std::string>();
    }
  }
  return out;
}

// A process that ran but exited with a failure still counts as finished here; callers have to
// check success() themselves.
result<child::Finished> run(const child::Spec& spec) {
  child::RunOptions options;
  options.limit = std::chrono::milliseconds(g_limit_ms.load());
  auto finished = child::run(spec, options);
  if (finished)
    return std::move(*finished);
  switch (finished.error().kind) {
  case child::Failure::start:
    return fail(fill("Couldn't start the speech engine: {}", finished.error().system_text));
  case child::Failure::lost:
    return fail(fill("Lost track of the speech engine: {}", finished.error().system_text));
  case child::Failure::write: // no input is written
  case child::Failure::timeout:
    break;
  }
  return fail("Transcribing took too long.");
}

result<nlohmann::json> transcribe_whisper(const fs::path& whisper, const fs::path& model_path,
                                          const std::string& model_name, const fs::path& clip,
                                          const fs::path& scratch, const std::string& language) {
  fs::path audio = clip;
  // A .wav clip goes to Whisper as it is; other extensions, including "bin", are converted by
  // ffmpeg first.
  if (clip.extension() != ".wav") {
    // One message serves for a missing ffmpeg, a failed start, a timeout and a failed conversion.
    const char* unreadable = "Whisper couldn't read this recording's format on this computer.";
    audio = scratch / "clip-16k.wav";
    const std::string tools = tool_path();
    auto ffmpeg = child::find_program("ffmpeg", tools);
    if (!ffmpeg)
      return fail(unreadable);
    child::Spec convert;
    convert.program = *ffmpeg;
    // "-nostdin" keeps ffmpeg from waiting for keyboard input, and "-vn" drops any video track.
    // The rest asks for one channel of 16-bit samples at 16,000 Hz.
    convert.args = {"-nostdin",    "-loglevel", "error",     "-y",          "-i",
                    clip.string(), "-vn",       "-ac",       "1",           "-ar",
                    "16000",       "-c:a",      "pcm_s16le", audio.string()};
    convert.env = {{"PATH", tools}};
    auto converted = run(convert);
    if (!converted || !converted->success())
      return fail(unreadable);
  }

  const fs::path base = scratch / "whisper";
  child::Spec recognise;
  recognise.program = whisper;
  // "-oj" asks for a JSON file and "-of" gives its path without the extension, so the result is
  // expected in "whisper.json" in the scratch folder.
  recognise.args = {"-m",           text_path(model_path),
                    "-f",           text_path(audio),
                    "-l",           whisper_language(language),
                    "-t",           std::to_string(whisper_threads()),
                    "-nt",          "-np",
                    "-oj",          "-of",
                    text_path(base)};
  auto recognised = run(recognise);
  if (!recognised)
    return fail(recognised.error());
  // A failed run is a failure even when it left some output behind.
  if (!recognised->success())
    return fail(whisper_failed(recognised->err));
  // Appends to a temporary copy of base, which itself stays unchanged.
  auto output = read_text(fs::path(base) += ".json");
  if (!output)
    return fail(whisper_failed(recognised->err));
  auto transcript = read_whisper_json(*output);
  if (!transcript)
    return fail(transcript.error());
  return nlohmann::json{
      {"engine", "whisper.cpp:" + model_name},
      {"language", transcript->language ? nlohmann::json(*transcript->language) : nlohmann::json()},
      {"text", transcript->text}};
}

result<nlohmann::json> transcribe(const std::string& engine, const std::string& model_name,
                                  const std::string& format, const std::string& language,
                                  std::string audio) {
  if (audio.empty())
    return fail("The recording is empty.");
  // Has to stay alive until transcribe_whisper has returned: its destructor deletes the clip, the
  // converted audio and the JSON, on the error returns below as well.
  auto scratch = Scratch::create();
  if (!scratch)
    return fail(scratch.error());
  const fs::path clip = scratch->path() / ("clip." + clip_extension(format));
  if (auto saved = save(clip, audio); !saved) {
    return fail(fill("Couldn't save the recording to transcribe it: {}", saved.error()));
  }
  // The clip is on disk now, so its memory is given back before the long run; clear alone would
  // usually keep the buffer.
  audio.clear();
  audio.shrink_to_fit();

  if (engine == "apple")
    return fail("Apple's speech engine isn't available here.");
  if (engine != "whisper")
    return fail(fill("There's no speech engine called {}.", engine));
  auto whisper = whisper_cli();
  if (!whisper)
    return fail("This build of Pellmora doesn't include Whisper.");
  auto folder = models_dir();
  if (!folder)
    return fail(folder.error());
  auto entry = model(model_name);
  if (!entry)
    return fail(entry.error());
  // A file of the wrong length is treated like a missing one.
  auto model_file = downloaded(*folder, *entry);
  if (!model_file)
    return fail("Download the speech model first.");
  return transcribe_whisper(*whisper, *model_file, entry->name, clip, scratch->path(), language);
}

result<nlohmann::json> speech_transcribe(std::string body,
                                         std::map<std::string, std::string> headers) {
  const std::string engine = header(headers, "x-engine");
  std::string model_name = header(headers, "x-model");
  const std::string format = header(headers, "x-format");
  const std::string language = header(headers, "x-language");
  if (!valid_language(language))
    return fail("That isn't a language code.");
  // A missing x-model header, or one that header() rejected, selects "base". There is no such
  // default for the engine, so an empty one ends in an error.
  if (model_name.empty())
    model_name = "base";
  return transcribe(engine, model_name, format, language, std::move(body));
}

} // namespace pellmora::speech
