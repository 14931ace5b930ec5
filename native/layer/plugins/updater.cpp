/*
 * Finds a newer version of the program, fetches its package and installs it. Updater::check() asks
 * the endpoints for a manifest, and read_manifest() turns it into an Update or into nothing.
 * download_and_install() takes that Update and streams the package into a scratch file, whose one
 * descriptor then serves the signature check and the unpacking in turn. The plugin at the end only
 * gathers the settings an Updater is created from. Expected failures travel back as results with a
 * message.
 */
#include "layer/plugins/updater.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "layer/app.hpp"
#include "layer/plugins/files.hpp"
#include "layer/plugins/http.hpp"
#include "layer/plugins/package.hpp"
#include "layer/plugins/process.hpp"
#include "layer/plugins/semver.hpp"

namespace pellmora::plugins::updater {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kManifestLimit = 1024 * 1024;

// A key that is missing and one that holds something other than a string look the same to the
// caller, so a null "notes" simply counts as no notes.
std::optional<std::string> optional_text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string())
    return std::nullopt;
  return it->get<std::string>();
}

// An open file nobody else can reach by name, removed when it closes.
class ScratchFile {
public:
  static result<ScratchFile> create() {
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    if (ec)
      dir = "/tmp";
    // O_TMPFILE makes a file that never has a name, but not every filesystem supports it. The
    // fallback creates a named file and unlinks it at once; the open descriptor keeps the data
    // alive until it is closed.
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      std::string pattern = (dir / "pellmora-update-XXXXXX").string();
      fd = ::mkostemp(pattern.data(), O_CLOEXEC);
      if (fd < 0)
        return fail(fill("couldn't store the download: {}", files::os_error(errno)));
      ::unlink(pattern.c_str());
    }
    return ScratchFile(fd);
  }
  // The moved-from object is left with -1, which the destructor skips, so the descriptor is closed
  // once.
  ScratchFile(ScratchFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  ScratchFile& operator=(ScratchFile&&) = delete;
  ~ScratchFile() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  int fd() const { return m_fd; }

private:
  explicit ScratchFile(int fd) : m_fd(fd) {}
  int m_fd;
};

// Reads the file in pieces of 64 KiB, so a large package never has to fit in memory. The verdict
// comes only from finish(), after the last piece.
result<> verify_file(int fd, const minisign::PublicKey& key, const std::string& signature_text) {
  auto signature = minisign::parse_signature(signature_text);
  if (!signature)
    return fail(signature.error());
  minisign::Verifier verifier(key, *signature);
  // Writing the download left the file offset at its end; without going back, the first read would
  // return 0 and the signature would be checked against no data.
  if (::lseek(fd, 0, SEEK_SET) != 0)
    return fail(fill("couldn't read the download: {}", files::os_error(errno)));
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return fail(fill("couldn't read the download: {}", files::os_error(errno)));
    if (n == 0)
      break;
    verifier.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  return verifier.finish();
}

} // namespace

result<std::optional<Update>> read_manifest(std::string_view json, const std::string& target,
                                            const std::string& current) {
  // With exceptions turned off, bad JSON comes back as a discarded value, which is tested next.
  auto manifest = nlohmann::json::parse(json, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object())
    return fail("the update manifest isn't valid JSON");
  auto version_text = optional_text(manifest, "version");
  if (!version_text)
    return fail("the update manifest has no version");
  auto offered = semver::parse(*version_text);
  if (!offered)
    return fail(fill("the update manifest's version {} isn't a version number", *version_text));
  auto running = semver::parse(current);
  if (!running)
    return fail(fill("this program's version {} isn't a version number", current));
  // Decided before the platforms are looked at, so a manifest without a package for `target` is an
  // error only when its version is newer. Build metadata doesn't count: "1.2.3+5" offers nothing
  // to a running "1.2.3".
  if (semver::compare(*offered, *running) <= 0)
    return std::nullopt;

  auto platforms = manifest.find("platforms");
  // contains() has to come before the [] lookup, which would add a null entry for a missing key.
  if (platforms == manifest.end() || !platforms->is_object() || !platforms->contains(target) ||
      !(*platforms)[target].is_object())
    return fail(fill("the update manifest has no package for {}", target));
  const auto& platform = (*platforms)[target];
  auto url = optional_text(platform, "url");
  auto signature = optional_text(platform, "signature");
  if (!url || url->empty())
    return fail(fill("the update manifest has no address for {}", target));
  if (!signature || signature->empty())
    return fail(fill("the update manifest has no signature for {}", target));

  Update update;
  // Kept as the manifest wrote it, so a leading "v" stays.
  update.version = *version_text;
  update.current_version = current;
  update.notes = optional_text(manifest, "notes");
  update.date = optional_text(manifest, "pub_date");
  update.url = *url;
  update.signature = *signature;
  return update;
}

// Parses the key up front, so an Updater that exists has a key to verify with and at least one
// endpoint.
result<Updater> Updater::create(Config config) {
  if (config.endpoints.empty())
    return fail("the updater has no update address");
  auto key = minisign::parse_public_key(config.public_key);
  if (!key)
    return fail(fill("the updater's public key isn't usable: {}", key.error()));
  return Updater(std::move(config), *key);
}

// Only a failed request or an unexpected status moves on to the next endpoint. When they all fail,
// the caller gets the last one's error.
result<std::optional<Update>> Updater::check() const {
  std::string last_error;
  for (const auto& endpoint : m_config.endpoints) {
    auto response = http::get(endpoint, kManifestLimit);
    if (!response) {
      last_error = response.error();
      continue;
    }
    // 204 is the server's way of saying there is no update, so it ends the search like a manifest
    // does.
    if (response->status == 204)
      return std::nullopt;
    if (response->status != 200) {
      last_error = fill("the update server answered with status {}", response->status);
      continue;
    }
    // A 200 settles it even when the manifest turns out to be unreadable; later endpoints aren't
    // asked.
    return read_manifest(response->body, m_config.target, m_config.current_version);
  }
  return fail(last_error);
}

result<> Updater::download_and_install(const Update& update, const ChunkCallback& on_chunk,
                                       const std::function<void()>& on_finished) const {
  // Refuse early, before a long download, when this copy can't replace itself.
  if (auto ok = package::check_folder(m_config.program_folder, m_config.executable_name); !ok)
    return ok;
  auto scratch = ScratchFile::create();
  if (!scratch)
    return fail(scratch.error());

  auto received = http::download(
      update.url, [&](std::string_view chunk, std::optional<std::uint64_t> total) -> result<> {
        if (int err = files::write_all(scratch->fd(), chunk); err != 0)
          return fail(fill("couldn't store the download: {}", files::os_error(err)));
        // Progress is reported after the chunk has been written, so the lengths add up to what is
        // stored.
        if (on_chunk)
          on_chunk(chunk.size(), total);
        return {};
      });
  if (!received)
    return received;
  // Marks the end of the download, not of the install: the signature check and the swap can still
  // fail after this.
  if (on_finished)
    on_finished();

  // This must stay ahead of replace_folder(), which expects a verified package on the same
  // descriptor.
  if (auto verified = verify_file(scratch->fd(), m_key, update.signature); !verified)
    return fail(fill("signature check failed: {}", verified.error()));
  return package::replace_folder(m_config.program_folder, scratch->fd(), m_config.executable_name);
}

result<> UpdaterPlugin::initialize(layer::App& app) {
  if (m_given)
    return {};
  const auto& context = app.context();
  m_config.endpoints = context.config.updater.endpoints;
  m_config.public_key = context.config.updater.public_key;
  m_config.current_version = context.package.version;
  // For "/opt/app/prog" the folder is "/opt/app" and the name "prog". When the path can't be
  // determined, both keep their earlier values and initialize() still succeeds.
  if (auto exe = process::executable()) {
    m_config.program_folder = exe->parent_path();
    m_config.executable_name = exe->filename().string();
  }
  return {};
}

} // namespace pellmora::plugins::updater
