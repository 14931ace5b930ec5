/*
 * Runs a set-up script inside a WSL distribution through wsl.exe, and stops the processes kept in
 * Holds. wsl_run_script checks its arguments, builds the command with wsl_command and feeds the
 * script to kRunner on standard input, while the emit_lines callbacks pass the output on as
 * events. Errors are for bad arguments and for runs that couldn't be started, fed, followed or
 * finished in time; a script that ran to its end is a success whatever its exit code.
 */
#include "wsl/wsl_computer.hpp"

#include <atomic>
#include <cstdlib>

#include "core/text.hpp"
#include "gateway/gateway_args.hpp"
#include "gateway/gateway_commands.hpp"
#include "shell/events.hpp"

namespace pellmora::wsl_computer {
namespace {

// Read once as each run is set up, so a change affects later runs only.
std::atomic<long long> g_limit_ms{600'000};

child::Drain::LineFn emit_lines(const std::string& run_id, const char* stream) {
  // run_id is copied into the callback, but stream stays a bare pointer and must outlive it, as
  // the literals passed by wsl_run_script do.
  return [run_id, stream](std::string_view raw) {
    std::string line = clean(child::lossy_utf8(raw));
    if (line.empty())
      return;
    try {
      events::emit_all("wsl-script:line", {{"line", line}, {"runId", run_id}, {"stream", stream}});
    } catch (...) {
      // A failed emit doesn't stop the reading.
    }
  };
}

} // namespace

void set_time_limit(std::chrono::milliseconds limit) {
  g_limit_ms.store(limit.count());
}

result<child::Spec> wsl_command(const std::string& distro, const std::vector<std::string>& args) {
  const char* path = std::getenv("PATH");
  auto program = child::find_program("wsl.exe", path ? path : "/bin:/usr/bin");
  if (!program)
    return fail(program.error());
  child::Spec spec;
  spec.program = *program;
  // With --exec the command doesn't pass through the distribution's default shell, so kRunner
  // reaches "sh -lc" as a single argument.
  spec.args = {"-d", distro, "--exec"};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  return spec;
}

std::string clean(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    // wsl.exe writes its own messages in UTF-16, where a NUL byte follows each ASCII letter. The
    // NULs go before the trimming, since one after the line feed would hide it from the loop
    // below.
    if (c != '\0')
      out += c;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

bool valid_script(std::string_view script) {
  return script.size() <= kMaxScript && script.starts_with(kScriptHeader);
}

bool valid_run_id(std::string_view run_id) {
  if (run_id.empty() || run_id.size() > 64)
    return false;
  for (char c : run_id) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && c != '-' && c != '_')
      return false;
  }
  return true;
}

void stop_hold(Holds& holds, const std::string& distro) {
  std::lock_guard lock(holds.lock);
  // extract takes the entry out of the map and gives an empty node for an unknown name, which
  // makes the call do nothing. The lock stays held until kill_and_reap returns.
  auto node = holds.by_distro.extract(distro);
  if (node)
    node.mapped().kill_and_reap();
}

void release_all(Holds& holds) {
  std::vector<std::string> names;
  {
    // The names are copied first because stop_hold takes this same non-recursive mutex and removes
    // entries from the map. A name that has gone by then is simply not found.
    std::lock_guard lock(holds.lock);
    for (const auto& [name, process] : holds.by_distro)
      names.push_back(name);
  }
  for (const auto& name : names)
    stop_hold(holds, name);
}

result<nlohmann::json> wsl_run_script(const nlohmann::json& args) {
  constexpr std::string_view command = "wsl_run_script";
  auto run_id = task_args::required_string(args, command, "runId");
  if (!run_id)
    return fail(run_id.error());
  auto distro = task_args::required_string(args, command, "distro");
  if (!distro)
    return fail(distro.error());
  auto script = task_args::required_string(args, command, "script");
  if (!script)
    return fail(script.error());

  if (!gateway::valid_distro(*distro))
    return fail("That isn't a WSL distro name.");
  if (!valid_script(*script))
    return fail("That isn't a Pellmora setup script.");
  if (!valid_run_id(*run_id))
    return fail("Bad run id.");

  auto spec = wsl_command(*distro, {"sh", "-lc", kRunner});
  if (!spec)
    return fail(fill("Couldn't start wsl.exe: {}", spec.error()));
  spec->in = child::Spec::Stream::pipe;
  child::RunOptions options;
  options.limit = std::chrono::milliseconds(g_limit_ms.load());
  // Points into this function's own copy of the script, which must stay alive until child::run
  // returns.
  options.input = &*script;
  options.on_stdout_line = emit_lines(*run_id, "stdout");
  options.on_stderr_line = emit_lines(*run_id, "stderr");
  auto finished = child::run(*spec, options);
  if (!finished) {
    const auto& error = finished.error();
    switch (error.kind) {
    case child::Failure::start:
      return fail(fill("Couldn't start wsl.exe: {}", error.system_text));
    case child::Failure::write:
      return fail(fill("Couldn't send the script to {}: {}", *distro, error.system_text));
    case child::Failure::lost:
      return fail(fill("Lost track of wsl.exe: {}", error.system_text));
    case child::Failure::timeout:
      return fail("The setup took more than ten minutes and was stopped.");
    }
  }
  // A failing script also arrives here: if mktemp fails, kRunner exits with 70 and the answer is
  // 70, not an error.
  return finished->exit.exited ? nlohmann::json(finished->exit.code) : nlohmann::json(-1);
}

result<nlohmann::json> wsl_keepalive(Holds&, const nlohmann::json& args) {
  constexpr std::string_view command = "wsl_keepalive";
  // The arguments are still read first, so a malformed call gets its argument error rather than
  // the platform refusal.
  auto distro = task_args::required_string(args, command, "distro");
  if (!distro)
    return fail(distro.error());
  auto action = task_args::required_string(args, command, "action");
  if (!action)
    return fail(action.error());
  return fail("Keeping a WSL distro awake is for Windows.");
}

} // namespace pellmora::wsl_computer
