#pragma once
// WSL set-up scripts run through wsl.exe with their output streamed line by line, and the
// keep-alive holds of WSL distributions (which exist only on Windows).

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "gateway/child_process.hpp"

namespace pellmora::wsl_computer {

// Keep-alive processes by distribution name. Start-up registers it empty.
struct Holds {
  std::mutex lock;
  std::map<std::string, child::Child> by_distro;
};

// Every set-up script begins with these 35 bytes.
inline constexpr std::string_view kScriptHeader = "#!/bin/sh\n# pellmora-wsl-script v1\n";
inline constexpr std::size_t kMaxScript = 65536;
// Run by a login shell inside the distribution: the script arrives on standard input, goes
// into a private temporary file, and runs with no input of its own.
inline constexpr const char* kRunner =
    "umask 077; f=$(mktemp) || exit 70; cat >$f; sh $f </dev/null; rc=$?; rm -f $f; exit $rc";

// wsl.exe, found on the inherited search path, with "-d", the distribution, "--exec" and args.
// Error: the system's text for why no wsl.exe can be started.
result<child::Spec> wsl_command(const std::string& distro, const std::vector<std::string>& args);

// Without NUL characters and without the carriage returns and line feeds at the end.
std::string clean(std::string_view line);
bool valid_script(std::string_view script);
bool valid_run_id(std::string_view run_id);

// Stops and forgets one distribution's keep-alive process.
void stop_hold(Holds& holds, const std::string& distro);
// Exit step: stops every keep-alive process.
void release_all(Holds& holds);

// Commands. "runId", "distro", "script": answers the script's exit code (-1 for a signal)
// and sends each output line as "wsl-script:line".
result<nlohmann::json> wsl_run_script(const nlohmann::json& args);
// "distro", "action": refused on this platform.
result<nlohmann::json> wsl_keepalive(Holds& holds, const nlohmann::json& args);

// 600 s normally, including sending the script; tests shorten it.
void set_time_limit(std::chrono::milliseconds limit);

} // namespace pellmora::wsl_computer
