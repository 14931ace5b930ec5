/*
 * Turns a Settings record into JSON in two forms and puts the text form on disk. write_settings
 * builds its text by hand, which keeps the declared member order that nlohmann's default object
 * would sort away; ObjectWriter and put_array append to one shared string, with the depth passed
 * down for indentation. settings_json builds the sorted tree instead. save writes the text to a
 * temporary file and renames it over the target, and a failure from opening the file up to the
 * rename comes back as a message from save_failed.
 */
#include "keep_awake/keep_awake_settings.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include "core/text.hpp"
#include "gateway/child_process.hpp"
#include "shell/paths.hpp"

namespace pellmora::keep_awake {
namespace {

// JSON string escaping: quotation mark, backslash and control characters; the rest as is.
void put_string(std::string& out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  // The unsigned type matters: as a signed char, a UTF-8 byte of 0x80 or more would be negative,
  // pass the c < 0x20 test and be escaped. Such bytes are to be copied unchanged.
  for (unsigned char c : s) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20) {
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xf];
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  out += '"';
}

// Writes the members of one object; each entry appends its value at the given depth.
class ObjectWriter {
public:
  ObjectWriter(std::string& out, int depth) : m_out(out), m_depth(depth) { m_out += '{'; }
  // Returns the shared output string, not a separate buffer, so the value must be appended before
  // the next member() or close() call. Nothing closes the object by itself: without close() the
  // text lacks its brace.
  std::string& member(std::string_view key) {
    if (m_count++)
      m_out += ',';
    m_out += '\n';
    m_out.append(2 * (m_depth + 1), ' ');
    put_string(m_out, key);
    m_out += ": ";
    return m_out;
  }
  void close() {
    m_out += '\n';
    m_out.append(2 * m_depth, ' ');
    m_out += '}';
  }

private:
  std::string& m_out;
  int m_depth;
  int m_count = 0;
};

template <class Items, class Put>
void put_array(std::string& out, const Items& items, int depth, Put put) {
  // An empty list stays on one line as "[]"; the code below would put a line break between the
  // brackets.
  if (items.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first)
      out += ',';
    first = false;
    out += '\n';
    out.append(2 * (depth + 1), ' ');
    put(item, depth + 1);
  }
  out += '\n';
  out.append(2 * depth, ' ');
  out += ']';
}

void put_schedule(std::string& out, const Schedule& s, int depth) {
  ObjectWriter w(out, depth);
  put_string(w.member("id"), s.id);
  put_string(w.member("name"), s.name);
  // The array belongs to a member, which is already one level inside the object, hence depth + 1:
  // the days of a schedule at depth 2 are indented by 8 spaces and the closing bracket by 6.
  put_array(w.member("days"), s.days, depth + 1,
            [&out](uint8_t day, int) { out += std::to_string(day); });
  put_string(w.member("start"), s.start);
  put_string(w.member("end"), s.end);
  w.member("enabled") += s.enabled ? "true" : "false";
  w.close();
}

std::unexpected<std::string> save_failed(int error) {
  return fail(fill("Couldn't save the keep-awake settings: {}", child::os_error(error)));
}

result<> write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return save_failed(errno);
    }
    // write() may take only part of the data; the rest goes out on the next pass.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

} // namespace

std::string write_settings(const Settings& settings) {
  std::string out;
  ObjectWriter w(out, 0);
  // This is a reference to out itself, so the nested writer appends in place, right after the key.
  std::string& once = w.member("once");
  if (!settings.once) {
    once += "null";
  } else {
    ObjectWriter o(once, 1);
    const auto& until = settings.once->until;
    o.member("until") += until ? std::to_string(*until) : "null";
    o.close();
  }
  put_array(w.member("schedules"), settings.schedules, 1,
            [&out](const Schedule& s, int depth) { put_schedule(out, s, depth); });
  w.member("whileAgents") += settings.whileAgents ? "true" : "false";
  w.member("onlyOnPower") += settings.onlyOnPower ? "true" : "false";
  w.member("keepDisplay") += settings.keepDisplay ? "true" : "false";
  w.close();
  return out;
}

nlohmann::json settings_json(const Settings& settings) {
  nlohmann::json schedules = nlohmann::json::array();
  for (const Schedule& s : settings.schedules) {
    schedules.push_back({{"id", s.id},
                         {"name", s.name},
                         {"days", s.days},
                         {"start", s.start},
                         {"end", s.end},
                         {"enabled", s.enabled}});
  }
  // Null means no request at all, while an object whose until is null means a request without an
  // end. Readers of the state need both forms to tell these apart.
  nlohmann::json once = nullptr;
  if (settings.once) {
    once = nlohmann::json::object();
    once["until"] = settings.once->until ? nlohmann::json(*settings.once->until) : nullptr;
  }
  return {{"once", once},
          {"schedules", schedules},
          {"whileAgents", settings.whileAgents},
          {"onlyOnPower", settings.onlyOnPower},
          {"keepDisplay", settings.keepDisplay}};
}

std::optional<std::filesystem::path> saved_at() {
  auto dir = paths::config_dir();
  if (!dir)
    return std::nullopt;
  return *dir / "keep-awake.json";
}

result<> save(const std::optional<std::filesystem::path>& path, const Settings& settings) {
  if (!path)
    return {};
  // An error here needs no handling of its own, as a folder that is still absent makes the open
  // below fail, and that gets reported.
  std::error_code ignored;
  std::filesystem::create_directories(path->parent_path(), ignored);

  // Together with the process id this gives each save its own temporary name, so overlapping saves
  // don't write into one file. O_EXCL makes the open fail if the name is already taken.
  static std::atomic<unsigned> counter{0};
  auto temp = *path;
  temp.replace_filename(fill(".{}.{}.{}.tmp", path->filename().string(),
                             static_cast<long>(::getpid()), counter.fetch_add(1)));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return save_failed(errno);

  auto written = write_all(fd, write_settings(settings));
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (written && ::fsync(fd) != 0)
    written = save_failed(errno);
  // close() comes first in the condition so that the descriptor is released after a failed write
  // too; its own error counts only if nothing failed earlier.
  if (::close(fd) != 0 && written)
    written = save_failed(errno);
  if (written && ::rename(temp.c_str(), path->c_str()) != 0)
    written = save_failed(errno);
  if (!written) {
    ::unlink(temp.c_str());
    return written;
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  int dir = ::open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

} // namespace pellmora::keep_awake
