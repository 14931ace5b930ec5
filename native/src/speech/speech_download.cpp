/*
 * Fetches a speech model by running curl on a partial file, polling it for progress and
 * cancellation, then checks length and digest before renaming the file into place.
 * speech_download_model claims DOWNLOADING, publishes the model's name in g_current and calls
 * download_checked, whose progress passes through the throttle. Cancelling goes through the CANCEL
 * flag, which the polling loop reads. cancel_download_of also waits on the condition variable
 * until g_current shows that the download is over.
 */
#include "speech/speech_download.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/text.hpp"
#include "gateway/child_process.hpp"
#include "speech/speech_models.hpp"

namespace pellmora::speech {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Cleared at the start of each download and read just in the curl polling loop, so a cancel that
// arrives during the digest check doesn't interrupt it.
std::atomic<bool> CANCEL{false};

namespace {

// The model being downloaded, so deleting it can cancel that download first.
std::mutex g_current_mutex;
std::condition_variable g_current_changed;
// Empty while no download runs. Read and written under g_current_mutex.
std::optional<std::string> g_current;

// Gives 0 for a file that can't be examined, which is the normal case until curl has created the
// partial file.
std::uint64_t file_length(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool same_digest(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII capitals by adding 32 ('A' is 65, 'a' is 97), so a digest written in capitals
    // still matches the lower-case one from sha256_of.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

std::string search_path() {
  const char* path = std::getenv("PATH");
  return path ? path : "/bin:/usr/bin";
}

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

bool ProgressThrottle::should_send(clock::time_point now, std::uint64_t count) {
  // With a total of 100, a count of 50 that comes 100 ms after the last report is held back, but a
  // count of 100 passes. m_last moves only when a report passes, so held-back calls don't prolong
  // the wait.
  if (now - m_last < 200ms && count != m_total)
    return false;
  m_last = now;
  return true;
}

result<std::string> sha256_of(const fs::path& file, const ProgressFn& progress) {
  child::unique_fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd)
    return fail(child::os_error(errno));
  std::vector<unsigned char> buffer(1u << 20);
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return fail(child::os_error(ENOMEM));
  }
  std::uint64_t total = 0;
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0) {
      // A signal interrupted the read before it got any data; the same read is tried again.
      if (errno == EINTR)
        continue;
      return fail(child::os_error(errno));
    }
    if (got == 0)
      break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(got));
    total += static_cast<std::uint64_t>(got);
    if (progress)
      progress("checking", total);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Each byte gives two digits, high half first: 0xAF becomes "af", and the 32 bytes of SHA-256
  // become 64 characters.
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 0xF];
  }
  return out;
}

// The partial file is kept when curl fails, so the next attempt can resume it. It is removed after
// a cancel, a wrong length or a wrong digest, where resuming would build on unwanted or bad bytes.
result<void> download_checked(const std::string& address, const fs::path& destination,
                              std::uint64_t size, const std::string& sha256,
                              const ProgressFn& progress) {
  const fs::path partial = partial_path(destination);
  std::error_code ec;
  fs::create_directories(destination.parent_path(), ec);
  if (ec)
    return fail(fill("Couldn't make the models folder: {}", child::os_error(ec.value())));

  auto curl = child::find_program("curl", search_path());
  if (!curl)
    return fail(fill("Couldn't start the download (curl): {}", curl.error()));
  child::Spec spec;
  spec.program = *curl;
  // "--continue-at -" makes curl take the resume offset from the partial file's own length.
  // "--fail" turns an HTTP error into a failed exit, so that an error page isn't saved as model
  // data.
  spec.args = {"--fail",   "--location",        "--silent", "--show-error",  "--retry",
               "3",        "--connect-timeout", "20",       "--continue-at", "-",
               "--output", partial.string(),    address};
  spec.out = child::Spec::Stream::null;
  auto spawned = child::Child::spawn(spec);
  if (!spawned)
    return fail(fill("Couldn't start the download (curl): {}", spawned.error()));
  child::Child curl_run = std::move(*spawned);
  // Drained while it runs so a chatty downloader can't block on a full pipe.
  child::Drain errors = child::Drain::capture(curl_run.take_stderr());

  child::Exit exit;
  for (;;) {
    if (CANCEL.load()) {
      // curl is stopped before its file is removed, so it can't go on writing to it.
      curl_run.kill_and_reap();
      fs::remove(partial, ec);
      return fail("cancelled");
    }
    // There are three outcomes: an error, an empty value while curl still runs, or its exit
    // status.
    auto state = curl_run.try_wait();
    if (!state) {
      curl_run.release();
      return fail(fill("Lost track of the download: {}", state.error()));
    }
    if (*state) {
      exit = **state;
      break;
    }
    if (progress)
      progress("downloading", file_length(partial));
    std::this_thread::sleep_for(250ms);
  }

  if (!exit.success()) {
    // Allows up to 5 seconds for the rest of the error output, whose last non-blank line becomes
    // the reason shown.
    errors.wait_until(child::clock::now() + 5s);
    errors.stop();
    std::string text = errors.take();
    std::optional<std::string> reason;
    if (child::valid_utf8(text))
      reason = child::last_nonblank_line(text);
    return fail(fill("The download stopped: {}", reason.value_or("no reason given")));
  }

  // Comparing lengths costs almost nothing, so it comes before hashing the whole file.
  const std::uint64_t length = file_length(partial);
  if (length != size) {
    fs::remove(partial, ec);
    return fail(fill("The download was {} bytes, not {}. Try again.", length, size));
  }
  auto digest = sha256_of(partial, progress);
  if (!digest)
    return fail(digest.error());
  if (!same_digest(*digest, sha256)) {
    fs::remove(partial, ec);
    return fail("The downloaded model didn't match its checksum, so it wasn't kept. Try again.");
  }
  // The partial file sits in the same folder, so this is a plain rename. The final name must not
  // appear sooner, because downloaded() judges a model by its length and doesn't check the digest
  // again.
  fs::rename(partial, destination, ec);
  if (ec)
    return fail(fill("Couldn't keep the model: {}", child::os_error(ec.value())));
  return {};
}

// Returns at once when no download or another model's download is running. The wait lets go of the
// mutex, which finish needs to clear g_current.
void cancel_download_of(const std::string& model_name) {
  std::unique_lock lock(g_current_mutex);
  if (!g_current || *g_current != model_name)
    return;
  CANCEL.store(true);
  // A download being checked finishes first; bounded so a stuck one can't hold the delete.
  g_current_changed.wait_for(lock, 120s, [&] { return !g_current || *g_current != model_name; });
}

result<nlohmann::json>
speech_download_model(const nlohmann::json& args,
                      std::function<void(const nlohmann::json&)> send_progress) {
  auto request = model_request(args, "speech_download_model");
  if (!request)
    return fail(request.error());
  const Model& entry = request->model;
  if (downloaded(request->folder, entry))
    return status();

  // The exchange tests and claims the flag in one step, so of two simultaneous calls one goes on
  // and the other is refused before it touches any shared state.
  if (DOWNLOADING.exchange(true))
    return fail("A speech model is already downloading.");
  // Must come before g_current is set: cancel_download_of raises CANCEL only after seeing the name
  // there, so this reset can't wipe out its request.
  CANCEL.store(false);
  {
    std::lock_guard lock(g_current_mutex);
    g_current = entry.name;
  }
  // Cleared together, so a delete waiting for this download sees it over.
  const auto finish = [] {
    {
      std::lock_guard lock(g_current_mutex);
      g_current.reset();
      DOWNLOADING.store(false);
    }
    g_current_changed.notify_all();
  };

  result<void> done;
  try {
    ProgressThrottle throttle(entry.size, ProgressThrottle::clock::now());
    const ProgressFn progress = [&](std::string_view phase, std::uint64_t count) {
      // Both phases share one throttle, and the count starts again from the beginning when
      // "checking" follows "downloading".
      if (!throttle.should_send(ProgressThrottle::clock::now(), count) || !send_progress)
        return;
      try {
        send_progress({{"done", count}, {"phase", phase}, {"total", entry.size}});
      } catch (...) {
        // A page that went away doesn't stop the download.
      }
    };
    done = download_checked(fill(catalogue().address, entry.file), request->folder / entry.file,
                            entry.size, entry.sha256, progress);
  } catch (...) {
    // Without this, an exception would leave DOWNLOADING set and later downloads would be refused.
    finish();
    throw;
  }
  finish();
  if (!done)
    return fail(done.error());
  return status();
}

// Only raises the flag and doesn't wait; the download itself ends at its next poll, with the error
// "cancelled".
result<nlohmann::json> speech_cancel_download() {
  if (DOWNLOADING.load())
    CANCEL.store(true);
  return nlohmann::json();
}

} // namespace pellmora::speech
