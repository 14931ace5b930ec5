/*
 * Runs model downloads against a fake curl that is steered by small files beside the served model:
 * where to stop, which code to exit with, or which gate file to wait for. A download goes from a
 * partial file through size and digest checks to its final name, sending progress on the way. The
 * tests follow resuming, rejection, cancelling and deletion, and check that the shared
 * `DOWNLOADING` flag is cleared afterwards. Gates and the first progress message, not sleeps, keep
 * the two threads in step.
 */
#include "speech/speech_download.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "speech/speech_models.hpp"
#include "tests/unit/child_fakes.hpp"

namespace pellmora::speech {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::SpeechHome;

// Progress messages sent on the channel, with a way to wait for the first.
class Channel {
public:
  // The returned function holds a pointer to this object, so the channel must outlive the download
  // that reports to it. It may be called from another thread, hence the lock.
  std::function<void(const json&)> sender() {
    return [this](const json& message) {
      std::lock_guard lock(m_mutex);
      m_messages.push_back(message);
      m_arrived.notify_all();
    };
  }
  // The condition is checked before waiting, so a message that came earlier isn't missed. Returns
  // false if none arrives within ten seconds.
  bool wait_for_first() {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, 10s, [&] { return !m_messages.empty(); });
  }
  // Returns a copy made under the lock, so a test can go through it while more messages come in.
  std::vector<json> messages() {
    std::lock_guard lock(m_mutex);
    return m_messages;
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::vector<json> m_messages;
};

TEST(SpeechProgress, ThrottlesTo200MsButAlwaysSendsFirstAndFinal) {
  using clock = ProgressThrottle::clock;
  // Time is passed in as a value, so the steps are exact and the test never sleeps.
  const clock::time_point t0{};
  ProgressThrottle throttle(1000, t0);
  struct Step {
    std::chrono::milliseconds at;
    std::uint64_t count;
    bool sent;
  };
  // What counts is the time since the last report sent, not since the last attempt. The final
  // count at 260 ms goes out and restarts the wait, so 300 ms is only 40 ms later and is held
  // back, while 461 ms is 201 ms later and is sent.
  const std::vector<Step> steps = {
      {0ms, 0, true},                           // the first report always goes out
      {100ms, 10, false},                       // too soon
      {199ms, 20, false},  {200ms, 30, true},   // 200 ms after the last one sent
      {250ms, 1000, true},                      // the final count always goes out
      {260ms, 1000, true}, {300ms, 500, false}, // the throttle is shared across phases
      {461ms, 600, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at.count());
    EXPECT_EQ(throttle.should_send(t0 + s.at, s.count), s.sent);
  }
}

TEST(SpeechDigest, Sha256StreamsTheFileInMebibytes) {
  testing::TempDir dir;
  testing::write_file(dir / "abc", "abc");
  // The well-known SHA-256 of "abc". The empty callback shows that progress is optional.
  EXPECT_EQ(sha256_of(dir / "abc", {}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  testing::write_file(dir / "big", std::string((5u << 19) + 3, 'a')); // 2.5 MiB and 3 bytes
  std::vector<std::uint64_t> counts;
  auto digest = sha256_of(dir / "big", [&](std::string_view phase, std::uint64_t count) {
    EXPECT_EQ(phase, "checking");
    counts.push_back(count);
  });
  ASSERT_TRUE(digest);
  // Counts are running totals after each block of 1 MiB: 1048576, then 2097152, then the full
  // 2621443 for the shorter last block.
  EXPECT_EQ(counts, (std::vector<std::uint64_t>{1u << 20, 2u << 20, (5u << 19) + 3}));
  auto reference = child::run(
      [&] {
        child::Spec spec;
        spec.program = "/usr/bin/sha256sum";
        spec.args = {(dir / "big").string()};
        return spec;
      }(),
      {});
  ASSERT_TRUE(reference);
  // sha256sum prints the digest as 64 hexadecimal digits followed by the file name, so only the
  // first 64 characters are compared.
  EXPECT_EQ(*digest, reference->out.substr(0, 64));

  EXPECT_EQ(sha256_of(dir / "missing", {}).error(), "No such file or directory (os error 2)");
}

TEST(SpeechDownload, ResumesAnInterruptedAttemptAndKeepsTheCheckedFile) {
  SpeechHome home;
  // The fake curl breaks off after 1200 of the 5000 bytes, which leaves the 3800 named in the
  // error.
  testing::write_file(home.source("ggml-small.bin.stop-after"), "1200");
  Channel first_try;
  EXPECT_EQ(speech_download_model({{"model", "small"}}, first_try.sender()).error(),
            "The download stopped: curl: (18) transfer closed with 3800 bytes remaining to read");
  // The partial file is kept after an interruption, because the second attempt continues from it.
  EXPECT_EQ(fs::file_size(home.models() / "ggml-small.bin.part"), 1200u);
  EXPECT_FALSE(DOWNLOADING.load());

  // The exact arguments curl gets.
  EXPECT_EQ(testing::read_file(home.source("ggml-small.bin.args")),
            "--fail\n--location\n--silent\n--show-error\n--retry\n3\n--connect-timeout\n20\n"
            "--continue-at\n-\n--output\n" +
                (home.models() / "ggml-small.bin.part").string() + "\nfile://" +
                home.source("ggml-small.bin").string() + "\n");

  // This time curl holds back until the first progress message is out.
  fs::remove(home.source("ggml-small.bin.stop-after"));
  const fs::path gate = home.tmp() / "gate";
  testing::write_file(home.source("ggml-small.bin.gate"), gate.string());
  Channel second_try;
  auto send = second_try.sender();
  // The message is stored before the gate opens, so curl can't deliver more bytes until the
  // resumed count of 1200 has been reported. Later messages merely write the gate again.
  auto answer = speech_download_model({{"model", "small"}}, [&](const json& message) {
    send(message);
    testing::write_file(gate, "");
  });
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ((*answer)["models"][1]["downloaded"], true);
  EXPECT_EQ((*answer)["downloading"], false);
  EXPECT_FALSE(fs::exists(home.models() / "ggml-small.bin.part"));
  EXPECT_EQ(fs::file_size(home.models() / "ggml-small.bin"), 5000u);

  auto messages = second_try.messages();
  // Only the first and last messages are certain; how many come between depends on timing and the
  // throttle.
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages.front(), (json{{"done", 1200}, {"phase", "downloading"}, {"total", 5000}}));
  EXPECT_EQ(messages.back(), (json{{"done", 5000}, {"phase", "checking"}, {"total", 5000}}));
  // Once a checking message has been seen, a later downloading one is a failure: the phases must
  // not mix.
  bool checking = false;
  for (const auto& m : messages) {
    EXPECT_EQ(m["total"], 5000);
    if (m["phase"] == "checking")
      checking = true;
    else
      EXPECT_FALSE(checking) << "downloading after checking";
  }
}

TEST(SpeechDownload, AlreadyPresentAnswersAtOnceWithoutCurl) {
  SpeechHome home;
  home.put_model("ggml-base.bin");
  Channel channel;
  auto answer = speech_download_model({{"model", "base"}}, channel.sender());
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["models"][0]["downloaded"], true);
  EXPECT_TRUE(channel.messages().empty());
  // The fake curl writes its arguments to this file when it runs, so its absence shows that curl
  // wasn't started.
  EXPECT_FALSE(fs::exists(home.source("ggml-base.bin.args")));
}

// The size is checked before the digest: 3001 bytes fail on length, while 2999 plus one "X" make
// the right 3000 and fail only on content. The partial file goes in both cases, so the next
// attempt doesn't continue from bad data.
TEST(SpeechDownload, WrongSizeOrDigestRemovesThePartialFile) {
  SpeechHome home;
  home.catalogue(std::string(3000, 'b'), std::string(5000, 's'));
  // The served file changes after the catalogue was made: one byte longer, then same length.
  testing::write_file(home.source("ggml-base.bin"), std::string(3001, 'b'));
  EXPECT_EQ(speech_download_model({{"model", "base"}}, {}).error(),
            "The download was 3001 bytes, not 3000. Try again.");
  EXPECT_FALSE(fs::exists(home.models() / "ggml-base.bin.part"));

  testing::write_file(home.source("ggml-base.bin"), std::string(2999, 'b') + "X");
  EXPECT_EQ(speech_download_model({{"model", "base"}}, {}).error(),
            "The downloaded model didn't match its checksum, so it wasn't kept. Try again.");
  EXPECT_FALSE(fs::exists(home.models() / "ggml-base.bin.part"));
  EXPECT_FALSE(fs::exists(home.models() / "ggml-base.bin"));
}

TEST(SpeechDownload, DigestLetterCaseDoesNotMatterAndAWrongLengthFileIsReplaced) {
  SpeechHome home;
  auto cat = catalogue();
  for (auto& m : cat.models) {
    // The cast to `unsigned char` is needed because `toupper` is undefined for negative values
    // other than EOF.
    for (auto& c : m.sha256)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  set_catalogue(cat);
  fs::create_directories(home.models());
  // These 15 bytes aren't the 3000 the catalogue gives, so the file doesn't count as already
  // downloaded.
  testing::write_file(home.models() / "ggml-base.bin", "stale and short");
  auto answer = speech_download_model({{"model", "base"}}, {});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(testing::read_file(home.models() / "ggml-base.bin"), std::string(3000, 'b'));
}

TEST(SpeechDownload, CurlFailuresAndAMissingCurl) {
  SpeechHome home;
  // Exit code 22 with nothing on the error output gives the "no reason given" text; the next case
  // adds a message, whose trailing line breaks must not reach the error.
  testing::write_file(home.source("ggml-base.bin.code"), "22");
  EXPECT_EQ(speech_download_model({{"model", "base"}}, {}).error(),
            "The download stopped: no reason given");
  testing::write_file(home.source("ggml-base.bin.stderr"),
                      "curl: (22) The requested URL returned error: 503\r\n\n");
  EXPECT_EQ(speech_download_model({{"model", "base"}}, {}).error(),
            "The download stopped: curl: (22) The requested URL returned error: 503");

  testing::TempDir empty;
  // With only an empty folder on the path, curl can't be found. Declared after the folder, so the
  // path is restored before the folder is removed.
  testing::ScopedEnv path("PATH", empty.path().string());
  EXPECT_EQ(speech_download_model({{"model", "base"}}, {}).error(),
            "Couldn't start the download (curl): No such file or directory (os error 2)");
  // The flag must be cleared even when curl never started, or later downloads would be refused.
  EXPECT_FALSE(DOWNLOADING.load());
}

TEST(SpeechDownload, UnknownModelAndMissingArgument) {
  SpeechHome home;
  EXPECT_EQ(speech_download_model({{"model", "large"}}, {}).error(),
            "There's no Whisper model called large.");
  EXPECT_EQ(speech_download_model(json::object(), {}).error(),
            "invalid args `model` for command `speech_download_model`: missing required key");
}

TEST(SpeechDownload, CancelStopsCurlAndRemovesThePartialFile) {
  SpeechHome home;
  EXPECT_EQ(speech_cancel_download(), json()); // nothing running: nothing changes
  // curl waits for a file that never comes, so it runs until it is stopped.
  testing::write_file(home.source("ggml-small.bin.gate"), (home.tmp() / "never").string());
  // Declared before the future, because destroying a future from `std::async` waits for its
  // thread, which still uses the channel.
  Channel channel;
  auto running = std::async(std::launch::async, [&] {
    return speech_download_model({{"model", "small"}}, channel.sender());
  });
  // Shows that the download is under way, so there is a curl process to read the number of and to
  // stop.
  ASSERT_TRUE(channel.wait_for_first());
  const pid_t curl = testing::read_pid(home.source("ggml-small.bin.pid"));

  // Only one download at a time, for either model.
  EXPECT_EQ(speech_download_model({{"model", "base"}}, {}).error(),
            "A speech model is already downloading.");
  EXPECT_EQ(speech_status().value()["downloading"], true);

  EXPECT_EQ(speech_cancel_download(), json());
  // Waits for the download itself to return, so the checks below see the state after its cleanup.
  auto outcome = running.get();
  EXPECT_EQ(outcome.error(), "cancelled");
  EXPECT_FALSE(fs::exists(home.models() / "ggml-small.bin.part"));
  EXPECT_FALSE(DOWNLOADING.load());
  EXPECT_TRUE(testing::process_gone(curl));

  // The next download starts normally.
  fs::remove(home.source("ggml-small.bin.gate"));
  // A cancel request left over from before would end this download with "cancelled" too.
  EXPECT_TRUE(speech_download_model({{"model", "small"}}, {}));
}

TEST(SpeechDownload, DeletingTheModelBeingDownloadedCancelsItFirst) {
  SpeechHome home;
  // curl waits for a file that never comes, so it runs until it is stopped.
  testing::write_file(home.source("ggml-small.bin.gate"), (home.tmp() / "never").string());
  Channel channel;
  auto running = std::async(std::launch::async, [&] {
    return speech_download_model({{"model", "small"}}, channel.sender());
  });
  ASSERT_TRUE(channel.wait_for_first());
  const pid_t curl = testing::read_pid(home.source("ggml-small.bin.pid"));
  auto answer = speech_delete_model({{"model", "small"}});
  ASSERT_TRUE(answer);
  // The answer already says that nothing is downloading, before this test has waited for the other
  // thread, so the deletion itself waits for the cancelled download to end.
  EXPECT_EQ((*answer)["downloading"], false);
  EXPECT_EQ(running.get().error(), "cancelled");
  EXPECT_FALSE(fs::exists(home.models() / "ggml-small.bin.part"));
  EXPECT_FALSE(fs::exists(home.models() / "ggml-small.bin"));
  EXPECT_TRUE(testing::process_gone(curl));
}

} // namespace
} // namespace pellmora::speech
