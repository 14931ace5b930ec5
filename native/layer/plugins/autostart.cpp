/*
 * Turns opening at login on and off by writing, deleting and reading one desktop entry in the
 * user's autostart folder. The three operations take a LoginItem and find the file through the
 * same helper, so they fail alike when the environment gives no folder. Turning on builds the text
 * around the quoted command line and hands it to the whole-file writer. Nothing is cached: the
 * state is read from disk at each query, so an entry edited or removed by another program is
 * noticed.
 */
#include "layer/plugins/autostart.hpp"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "core/text.hpp"
#include "layer/gobject.hpp"
#include "layer/plugins/files.hpp"
#include "layer/plugins/process.hpp"

namespace pellmora::plugins::autostart {
namespace fs = std::filesystem;
namespace {

result<fs::path> entry_path(const LoginItem& item) {
  auto dir = folder();
  if (!dir)
    return fail("there's no configuration folder to put the login entry in");
  return *dir / item.file_name;
}

// Desktop entry strings escape backslashes and control characters themselves.
std::string string_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
  return out;
}

} // namespace

LoginItem for_this_program(std::vector<std::string> args) {
  LoginItem item;
  item.file_name = "pellmora.desktop";
  item.app_name = "Pellmora";
  // If the running program's own path can't be found, the bare name is stored instead, which
  // leaves the lookup to PATH at login.
  item.program = process::executable().value_or(fs::path("pellmora"));
  item.args = std::move(args);
  return item;
}

std::optional<fs::path> folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path counts: an unset, empty or relative XDG_CONFIG_HOME falls through to
  // HOME, which must be absolute as well.
  if (config && *config == '/')
    return fs::path(config) / "autostart";
  const char* home = std::getenv("HOME");
  if (home && *home == '/')
    return fs::path(home) / ".config" / "autostart";
  return std::nullopt;
}

std::string exec_line(const fs::path& program, const std::vector<std::string>& args) {
  // Every argument is quoted; inside quotes ", `, $ and \ take a backslash, and a literal
  // percent sign is written twice because % starts a field code.
  auto quote = [](std::string_view arg) {
    std::string out = "\"";
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\')
        out += '\\';
      if (c == '%')
        out += '%';
      out += c;
    }
    return out + "\"";
  };
  std::string line = quote(program.string());
  for (const auto& arg : args)
    line += " " + quote(arg);
  return line;
}

std::string entry_text(const LoginItem& item) {
  // Exec is escaped twice, quoting first and string escaping second, because a reader undoes the
  // two in the opposite order. The argument a$b leaves exec_line as "a\$b" and stands in the file
  // as "a\\$b".
  return fill("[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name={}\n"
              "Exec={}\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n",
              string_value(item.app_name), string_value(exec_line(item.program, item.args)));
}

result<> enable(const LoginItem& item) {
  auto path = entry_path(item);
  if (!path)
    return fail(path.error());
  std::error_code ec;
  // write_whole puts its temporary file in this folder, so the folder has to exist first. One that
  // is already there is no error.
  fs::create_directories(path->parent_path(), ec);
  if (ec)
    return fail(fill("{}: {}", path->parent_path().string(), files::os_error(ec.value())));
  return files::write_whole(*path, entry_text(item));
}

result<> disable(const LoginItem& item) {
  auto path = entry_path(item);
  if (!path)
    return fail(path.error());
  // An entry that is already gone counts as success, so disabling twice works.
  if (::unlink(path->c_str()) != 0 && errno != ENOENT)
    return fail(fill("{}: {}", path->string(), files::os_error(errno)));
  return {};
}

result<bool> is_enabled(const LoginItem& item) {
  auto path = entry_path(item);
  if (!path)
    return fail(path.error());
  struct stat st {};
  // lstat doesn't follow links, so a dangling link isn't taken for "off": it goes on to read_text,
  // which reports the error.
  if (::lstat(path->c_str(), &st) != 0 && errno == ENOENT)
    return false;
  auto text = files::read_text(*path);
  if (!text)
    return fail(fill("{}: {}", path->string(), text.error()));
  layer::Unique<GKeyFile, g_key_file_free> keys(g_key_file_new());
  GError* raw = nullptr;
  bool loaded =
      g_key_file_load_from_data(keys.get(), text->data(), text->size(), G_KEY_FILE_NONE, &raw);
  layer::Error error(raw);
  if (!loaded)
    return fail(fill("{}: {}", path->string(), error ? error->message : "unreadable"));
  const char* group = "Desktop Entry";
  // The fallback answers for a missing key and also for a value that isn't a boolean, as GLib sets
  // an error for both.
  auto flag = [&](const char* key, bool fallback) {
    GError* raw_missing = nullptr;
    gboolean value = g_key_file_get_boolean(keys.get(), group, key, &raw_missing);
    layer::Error missing(raw_missing);
    return missing ? fallback : value != FALSE;
  };
  // Hidden=true means off whatever the other key says. An entry with neither key is on.
  return !flag("Hidden", false) && flag("X-GNOME-Autostart-enabled", true);
}

} // namespace pellmora::plugins::autostart
