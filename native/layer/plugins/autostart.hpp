#pragma once
// Opening at login: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<name>.desktop)
// that starts the program with the configured arguments ("--at-login").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "layer/plugin.hpp"

namespace pellmora::plugins::autostart {

struct LoginItem {
  std::string file_name;         // "pellmora.desktop"
  std::string app_name;          // "Pellmora"
  std::filesystem::path program; // the executable to start
  std::vector<std::string> args; // {"--at-login"}
};

// The entry that starts the running program with `args`.
LoginItem for_this_program(std::vector<std::string> args);

// $XDG_CONFIG_HOME/autostart (or ~/.config/autostart); nothing without either.
std::optional<std::filesystem::path> folder();

// The Exec value for the entry: each part quoted and escaped as desktop entries require.
std::string exec_line(const std::filesystem::path& program, const std::vector<std::string>& args);

// The whole entry's text.
std::string entry_text(const LoginItem& item);

result<> enable(const LoginItem& item);
result<> disable(const LoginItem& item);
// On when the entry exists and is not hidden or switched off; an error when it can't be read.
result<bool> is_enabled(const LoginItem& item);

// Holds the login entry's settings for the program's login-item commands; pages reach it
// only through those commands.
class AutostartPlugin : public layer::Plugin {
public:
  explicit AutostartPlugin(LoginItem item) : m_item(std::move(item)) {}
  std::string name() const override { return "autostart"; }
  const LoginItem& item() const { return m_item; }

private:
  LoginItem m_item;
};

} // namespace pellmora::plugins::autostart
