/*
 * Checks for an update, installs it, restarts the program and notices the first run after a
 * version change. update_check() picks the address, asks the updater and parks the answer in
 * Pending; update_install() takes it from there, so it needs a successful check before it. The
 * mutex in Pending is held only while the value is stored or taken, not during network work.
 * Updater errors go through plain(), which logs the raw text and returns a sentence for the user.
 */
#include "desktop/updates.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/text.hpp"
#include "layer/plugins/files.hpp"
#include "layer/plugins/http.hpp"
#include "layer/plugins/process.hpp"
#include "shell/paths.hpp"

namespace pellmora::updates {
namespace fs = std::filesystem;
using plugins::updater::Updater;
namespace files = plugins::files;

namespace {

// Tells unset (nothing) from set but empty (an empty string), and copies the text because getenv's
// pointer can be invalidated by later changes to the environment.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value)
    return std::nullopt;
  return std::string(value);
}

bool blank(std::string_view text) {
  for (unsigned char c : text)
    if (!std::isspace(c))
      return false;
  return true;
}

// URL parsers drop leading and trailing C0 controls and spaces.
std::string url_trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
    text.remove_suffix(1);
  return std::string(text);
}

bool digits(std::string_view s, std::size_t at, std::size_t count, int& out) {
  // Bounds are checked here, so callers may pass positions past the end. After a false return, out
  // may hold a partial number.
  if (at + count > s.size())
    return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i])))
      return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

std::string padded(int n, std::size_t width) {
  std::string text = std::to_string(n);
  // The comparison keeps the unsigned subtraction from wrapping when the number is already wider
  // than width.
  return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

std::string two(int n) {
  return padded(n, 2);
}

int days_in_month(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap only when divisible by 400: 2000 has a 29 February, 1900 doesn't.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // month must be 1 to 12, as it indexes the table; date_text() tests that before calling.
  return month == 2 && leap ? 29 : days[month - 1];
}

void send_quietly(const Send& send, const nlohmann::json& message) {
  // A page that went away can't take progress; the install carries on.
  try {
    if (send)
      send(message);
  } catch (...) {
  }
}

} // namespace

Environment Environment::read() {
  return {variable(kUrlVariable), variable(kUnattendedVariable)};
}

std::string endpoint(const Config& base, const Environment& env) {
  // An override of white space only counts as unset. A usable one is returned untrimmed;
  // update_check() trims it.
  if (env.update_url && !blank(*env.update_url))
    return *env.update_url;
  return base.endpoints.empty() ? std::string() : base.endpoints.front();
}

nlohmann::ordered_json setup_record(const Config& base, const Environment& env) {
  const std::string address = endpoint(base, env);
  // Decided by comparing addresses, so an override equal to the first configured endpoint is still
  // "stable". With no endpoints configured the channel is "custom".
  const bool stable = !base.endpoints.empty() && address == base.endpoints.front();
  nlohmann::ordered_json record;
  record["version"] = base.current_version;
  record["channel"] = stable ? "stable" : "custom";
  record["endpoint"] = address;
  record["development"] = false;
  record["platform"] = kPlatform;
  record["unattended"] = env.unattended && *env.unattended == "1";
  return record;
}

// Turns "2024-03-05T07:08:09.120Z" into "2024-03-05 7:08:09.12 +00:00:00": the hour isn't padded,
// the fraction has at least one digit and the offset carries seconds. Malformed input gives
// nothing.
std::optional<std::string> date_text(std::string_view s) {
  int year, month, day, hour, minute, second;
  // The order matters: the length test comes before the first s[...] access, and || stops there
  // for short text.
  if (!digits(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, month) ||
      s[7] != '-' || !digits(s, 8, 2, day) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') ||
      !digits(s, 11, 2, hour) || s[13] != ':' || !digits(s, 14, 2, minute) || s[16] != ':' ||
      !digits(s, 17, 2, second))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;

  std::size_t at = 19;
  std::string fraction;
  if (at < s.size() && s[at] == '.') {
    ++at;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
      // Digits past the ninth are read but not kept, so the fraction is cut off, not rounded.
      if (fraction.size() < 9)
        fraction += s[at];
      ++at;
    }
    if (fraction.empty())
      return std::nullopt;
  }
  // Leaves at least one digit: "120" becomes "12" and "000" becomes "0".
  while (fraction.size() > 1 && fraction.back() == '0')
    fraction.pop_back();
  if (fraction.empty())
    fraction = "0";

  int offset_hours = 0, offset_minutes = 0;
  char sign = '+';
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    sign = s[at];
    // The length test guards s[at + 3]. An offset needs its colon, so "+0100" is refused.
    if (!digits(s, at + 1, 2, offset_hours) || at + 3 >= s.size() || s[at + 3] != ':' ||
        !digits(s, at + 4, 2, offset_minutes) || offset_hours > 23 || offset_minutes > 59)
      return std::nullopt;
    at += 6;
    // "-00:00" is written as "+00:00".
    if (offset_hours == 0 && offset_minutes == 0)
      sign = '+';
  } else {
    return std::nullopt;
  }
  // Text left over after the offset makes the whole date invalid.
  if (at != s.size())
    return std::nullopt;
  return fill("{}-{}-{} {}:{}:{}.{} {}{}:{}:00", padded(year, 4), two(month), two(day), hour,
              two(minute), two(second), fraction, std::string(1, sign), two(offset_hours),
              two(offset_minutes));
}

nlohmann::ordered_json available_record(const Update& update) {
  nlohmann::ordered_json record;
  record["version"] = update.version;
  record["current"] = update.current_version;
  record["notes"] = update.notes ? nlohmann::ordered_json(*update.notes) : nullptr;
  // A date that can't be parsed becomes null in the record and doesn't fail the check.
  std::optional<std::string> date = update.date ? date_text(*update.date) : std::nullopt;
  record["date"] = date ? nlohmann::ordered_json(*date) : nullptr;
  return record;
}

std::string plain(std::string_view error) {
  // A string_view needn't end in a zero byte, so the length is passed along.
  std::fprintf(stderr, "Pellmora: update: %.*s\n", static_cast<int>(error.size()), error.data());
  std::string lower(error);
  for (auto& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Tested before the network words, so an error that mentions both is reported as a signature
  // failure.
  if (lower.find("signature") != std::string::npos)
    return "The update's signature didn't match, so it wasn't installed.";
  for (const char* word : {"network", "connect", "dns", "timed out"})
    if (lower.find(word) != std::string::npos)
      return "Couldn't reach the update server. Check your connection and try again.";
  return fill("The update didn't go through: {}", error);
}

nlohmann::ordered_json update_setup(const Config& base) {
  return setup_record(base, Environment::read());
}

result<nlohmann::ordered_json> update_check(const Config& base, Pending& pending) {
  const std::string address = url_trimmed(endpoint(base, Environment::read()));
  if (!plugins::http::parses_as_url(address))
    return fail("The update address isn't a valid URL.");

  // Works on a copy, so an address from the environment doesn't end up in the caller's
  // configuration.
  Config config = base;
  config.endpoints = {address};
  auto updater = Updater::create(std::move(config));
  if (!updater)
    return fail(plain(updater.error()));
  auto found = updater->check();
  if (!found)
    return fail(plain(found.error()));
  {
    std::lock_guard lock(pending.mutex);
    // Stored even when nothing was found, which clears an older find. A check that fails returns
    // earlier and leaves the previous one in place.
    pending.update = *found;
  }
  // JSON null tells the caller there is no update.
  if (!*found)
    return nullptr;
  std::fprintf(stderr, "Pellmora: update: %s is out (this is %s)\n", (*found)->version.c_str(),
               (*found)->current_version.c_str());
  return available_record(**found);
}

result<nlohmann::json> update_install(const Config& base, Pending& pending, const Send& send) {
  std::optional<Update> update;
  {
    std::lock_guard lock(pending.mutex);
    // Taken and cleared under one lock, so two installs can't both get the same update. A failed
    // install doesn't put it back; another check is needed before a retry.
    update = std::exchange(pending.update, std::nullopt);
  }
  if (!update)
    return fail("Check for updates first.");

  Config config = base;
  config.endpoints = {update->url};
  auto updater = Updater::create(std::move(config));
  if (!updater)
    return fail(plain(updater.error()));

  bool started = false;
  std::uint64_t downloaded = 0;
  // Sends "started" once, with the first chunk, because the total arrives with the chunks. The
  // lambda refers to locals, so it mustn't be called after this function returns.
  auto on_chunk = [&](std::size_t length, std::optional<std::uint64_t> total) {
    if (!started) {
      started = true;
      send_quietly(send, {{"event", "started"},
                          {"total", total ? nlohmann::json(*total) : nlohmann::json(nullptr)}});
    }
    // Progress is a running total: chunks of 100 and 50 bytes report 100, then 150.
    downloaded += length;
    send_quietly(send, {{"event", "progress"}, {"downloaded", downloaded}});
  };
  auto on_finished = [&] { send_quietly(send, {{"event", "finished"}}); };
  if (auto installed = updater->download_and_install(*update, on_chunk, on_finished); !installed)
    return fail(plain(installed.error()));
  return nullptr;
}

result<> update_restart(const Config& base) {
  const fs::path program = base.program_folder / base.executable_name;
  // The exit below is reached only once the new process has started; on failure this one keeps
  // running and returns the error.
  if (auto started = plugins::process::spawn_detached(program, plugins::process::arguments());
      !started) {
    std::fprintf(stderr, "Pellmora: update: %s\n", started.error().c_str());
    return fail(fill("Couldn't restart Pellmora: {}", started.error()));
  }
  // _Exit() skips destructors and exit handlers and needn't flush stdio buffers, so pending output
  // is flushed first.
  std::fflush(nullptr);
  std::_Exit(0);
}

// Compares the running version with the one saved by an earlier start. A first run has nothing
// saved, so it records the version and returns false. Any difference counts, an older version
// included.
bool opened_after_update(const std::optional<fs::path>& config_dir, const std::string& version) {
  if (!config_dir)
    return false;
  const fs::path path = *config_dir / "last-version";
  auto remember = [&] {
    std::error_code ignored;
    fs::create_directories(*config_dir, ignored);
    (void)files::write_whole(path, version);
  };
  auto text = files::read_text(path);
  if (!text) {
    remember();
    return false;
  }
  if (files::trim(*text) == version)
    return false;
  // Recorded at once so the next start returns false. A failed write is ignored, and that start
  // would then return true again.
  remember();
  return true;
}

bool opened_after_update(const std::string& version) {
  return opened_after_update(paths::config_dir(), version);
}

} // namespace pellmora::updates
