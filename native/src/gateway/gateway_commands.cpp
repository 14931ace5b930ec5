/*
 * Checks what the web client sends with a gateway command, turns it into an argument list for
 * run_gateway() and passes the reply or a message back. Input is checked before a process starts.
 * Commands that alter the connection or the service finish by taking a fresh status record and
 * handing it to the tray, so the tray and the caller see the same state. Changes to the background
 * service go through gateway_service(), which refuses them in a copy that doesn't manage it.
 * open_in_claude_code() runs no gateway, and each of its paths ends in a message.
 */
#include "gateway/gateway_commands.hpp"

#include <sys/stat.h>

#include <vector>

#include "gateway/child_process.hpp"
#include "gateway/gateway_args.hpp"
#include "gateway/gateway_status.hpp"
#include "gateway/service_owner.hpp"
#include "tray/tray.hpp"

namespace pellmora::gateway {
namespace {

// Plain comparisons keep the test independent of the locale. The bytes of a multi-byte UTF-8
// character fall outside all three ranges, so callers refuse non-ASCII text.
bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_control(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Hands the record to the tray, then answers it.
result<nlohmann::json> noted(nlohmann::json record) {
  tray::note_local(record);
  return record;
}

} // namespace

bool valid_server(std::string_view server) {
  if (!server.starts_with("https://") && !server.starts_with("http://"))
    return false;
  if (server.size() > 2048)
    return false;
  // The loop has no step of its own: next_code_point() moves i forward. Text that yields no code
  // point is refused too.
  for (std::size_t i = 0; i < server.size();) {
    auto c = child::next_code_point(server, i);
    if (!c || child::is_white_space(*c) || is_control(*c))
      return false;
  }
  return true;
}

bool valid_token(std::string_view token) {
  // The bounds count the prefix: the 3 bytes of "pc_" plus 20 make 23, plus 200 make 203. A prefix
  // of another length needs both numbers changed.
  if (token.size() < 23 || token.size() > 203)
    return false;
  if (!token.starts_with(kComputerTokenPrefix))
    return false;
  for (char c : token.substr(kComputerTokenPrefix.size())) {
    if (!ascii_alnum(c) && c != '-' && c != '_')
      return false;
  }
  return true;
}

bool valid_distro(std::string_view distro) {
  // empty() has to come before front(), which needs a character. The rule for the first character
  // also means the name can't look like an option when it follows "--distro".
  if (distro.empty() || distro.size() > 64 || !ascii_alnum(distro.front()))
    return false;
  for (char c : distro) {
    if (!ascii_alnum(c) && c != '.' && c != '-' && c != '_')
      return false;
  }
  return true;
}

Outcome gateway_service(std::string_view action) {
  if (!manages_service())
    return fail(kNotInstalledApp);
  return run_gateway({"service", std::string(action), "--json"});
}

result<nlohmann::json> gateway_status() {
  return noted(status_now());
}

result<nlohmann::json> gateway_connect(const nlohmann::json& args) {
  constexpr std::string_view command = "gateway_connect";
  auto server = task_args::required_string(args, command, "server");
  if (!server)
    return fail(server.error());
  auto token = task_args::required_string(args, command, "token");
  if (!token)
    return fail(token.error());
  if (!valid_server(*server))
    return fail("That isn't a server address.");
  if (!valid_token(*token))
    return fail("That isn't a computer token.");

  // The token goes over standard input so other local users can't read it from the process
  // list.
  auto connected =
      run_gateway({"connect", "--server", *server, "--token-stdin", "--json"}, *token + "\n");
  if (!connected)
    return fail(connected.error());
  if (manages_service()) {
    auto installed = gateway_service("install");
    if (!installed)
      return fail(installed.error());
  }
  return noted(status_now());
}

result<nlohmann::json> gateway_disconnect(const nlohmann::json& args) {
  constexpr std::string_view command = "gateway_disconnect";
  // The result wraps an optional: !token means the argument could not be read, *token says whether
  // one was given, and **token is its text.
  auto token = task_args::optional_string(args, command, "token");
  if (!token)
    return fail(token.error());
  auto server = task_args::optional_string(args, command, "server");
  if (!server)
    return fail(server.error());
  // Empty strings count as absent, so an empty token beside a usable server disconnects by server.
  if (*token && (*token)->empty())
    token->reset();
  if (*server && (*server)->empty())
    server->reset();

  std::vector<std::string> run;
  // A token that was given decides alone: a malformed one fails here even when the server is
  // valid.
  if (*token) {
    if (!valid_token(**token))
      return fail("That isn't a computer token.");
    run = {"disconnect", "--token", **token, "--json"};
  } else if (*server && valid_server(**server)) {
    run = {"disconnect", "--server", **server, "--json"};
  } else {
    return fail("Say which connection to stop.");
  }

  auto ended = run_gateway(run);
  if (!ended)
    return fail(ended.error());
  if (manages_service()) {
    // A failed status read leaves the service installed: better running idle than gone.
    auto status = run_gateway({"status", "--json"});
    // Connections that remain still need the service, so it is removed only when the reply shows
    // none.
    if (status && !is_connected(*status)) {
      auto removed = gateway_service("uninstall");
      if (!removed)
        return fail(removed.error());
    }
  }
  return noted(status_now());
}

result<nlohmann::json> gateway_keep_running() {
  // A copy that doesn't manage the service gets an error here, whereas gateway_connect() skips the
  // install and still succeeds.
  auto installed = gateway_service("install");
  if (!installed)
    return fail(installed.error());
  return noted(status_now());
}

result<nlohmann::json> gateway_claude_where(const nlohmann::json& args) {
  constexpr std::string_view command = "gateway_claude_where";
  auto choice = task_args::optional_string(args, command, "choice");
  if (!choice)
    return fail(choice.error());
  auto distro = task_args::optional_string(args, command, "distro");
  if (!distro)
    return fail(distro.error());
  auto quick = task_args::required_bool(args, command, "quick");
  if (!quick)
    return fail(quick.error());

  if (*choice && **choice != "wsl" && **choice != "auto" && **choice != "windows") {
    return fail("That isn't a place Claude Code can run.");
  }
  if (*distro && !valid_distro(**distro))
    return fail("That isn't a WSL distro name.");

  std::vector<std::string> run = {"claude-where"};
  // Choice "wsl", distro "Ubuntu" and quick true give: claude-where set wsl --distro Ubuntu
  // --quick --json. With "auto" the distro is still checked above but left out of the run.
  if (*choice) {
    run.insert(run.end(), {"set", **choice});
    if (**choice == "wsl" && *distro)
      run.insert(run.end(), {"--distro", **distro});
  }
  if (*quick)
    run.push_back("--quick");
  run.push_back("--json");
  return run_gateway(run);
}

result<nlohmann::json> open_in_claude_code(const std::string& mode, const std::string& session,
                                           const std::string& cwd,
                                           const std::optional<std::string>& runtime) {
  const bool session_ok = session.size() >= 6 && session.size() <= 36 &&
                          session.find_first_not_of("0123456789abcdefABCDEF-") == std::string::npos;
  if (!session_ok)
    return fail("That isn't a session id.");

  const std::string& kind = runtime ? *runtime : std::string("claude-code");
  const bool known =
      (kind == "claude-code" || kind == "codex") && (mode == "resume" || mode == "attach");
  if (!known)
    return fail("Unknown way to open the session.");

  // The path must be absolute because stat() would resolve a relative one against this process's
  // working directory. Refusing control characters includes NUL, at which c_str() would end early.
  // Bytes that don't decode are let through, as a Linux path need not be UTF-8.
  bool clean = std::filesystem::path(cwd).is_absolute();
  for (std::size_t i = 0; clean && i < cwd.size();) {
    auto c = child::next_code_point(cwd, i);
    if (c && is_control(*c))
      clean = false;
  }
  struct stat st {};
  if (!clean || ::stat(cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return fail("The session's folder isn't on this computer.");
  }
  // Starting a terminal from here has no portable form on this desktop; the page offers the
  // command to copy instead.
  return fail("Opening a terminal works on macOS and Windows. Copy the command instead.");
}

} // namespace pellmora::gateway
