/*
 * Finds the gateway program, runs it as a child process and reduces whatever happened to one
 * Outcome. run_gateway() prepares the child, turns start, tracking and timeout failures into
 * messages, and leaves a finished run to outcome_of(). That takes the reply from find_reply() and,
 * after an unsuccessful exit, lets failure_message() pick the words. The time limit is the one
 * thing kept between runs.
 */
#include "gateway/gateway_runner.hpp"

#include <sys/stat.h>

#include <atomic>

#include "core/text.hpp"
#include "gateway/tool_path.hpp"
#include "shell/paths.hpp"

namespace pellmora::gateway {
namespace {

// Atomic, so the limit can be set while a run on another thread reads it. The default matches the
// "within a minute" of kTimedOut.
std::atomic<long long> g_limit_ms{60'000};

std::optional<nlohmann::json> parse_whole(std::string_view text) {
  // The last argument turns exceptions off, so bad text comes back as a discarded value. The text
  // "null" still counts as parsed.
  auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded())
    return std::nullopt;
  return value;
}

} // namespace

void set_time_limit(std::chrono::milliseconds limit) {
  g_limit_ms.store(limit.count());
}
std::chrono::milliseconds time_limit() {
  return std::chrono::milliseconds(g_limit_ms.load());
}

std::optional<std::filesystem::path> gateway_binary() {
  auto dir = paths::executable_dir();
  if (!dir)
    return std::nullopt;
  auto file = *dir / kProgramName;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return file;
}

std::optional<nlohmann::json> find_reply(std::string_view out) {
  std::string_view whole = child::trim(out);
  if (!whole.empty()) {
    if (auto value = parse_whole(whole))
      return value;
  }
  auto lines = child::split_lines(out);
  // Going backwards lets the last reply win: the three lines starting, {"a":1} and {"a":2} don't
  // parse as a whole and yield {"a":2}.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string_view line = child::trim(*it);
    if (line.empty() || line.front() != '{')
      continue;
    if (auto value = parse_whole(line))
      return value;
  }
  return std::nullopt;
}

std::string failure_message(const std::optional<nlohmann::json>& reply, std::string_view err,
                            const child::Exit& exit) {
  if (reply && reply->is_object()) {
    auto it = reply->find("error");
    if (it != reply->end() && it->is_string())
      return it->get<std::string>();
  }
  if (auto line = child::last_nonblank_line(err))
    return *line;
  return fill("The gateway stopped ({}).", exit.describe());
}

Outcome outcome_of(const child::Finished& finished) {
  auto reply = find_reply(finished.out);
  // The exit decides, not the reply: {"error":"x"} with a successful exit is handed back as an
  // ordinary reply.
  if (finished.success())
    return reply ? std::move(*reply) : nlohmann::json();
  return fail(failure_message(reply, finished.err, finished.exit));
}

Outcome run_gateway(const std::vector<std::string>& args, std::optional<std::string> input) {
  auto binary = gateway_binary();
  if (!binary)
    return fail(kMissing);
  child::Spec spec;
  spec.program = *binary;
  spec.args = args;
  spec.env = {{"PATH", tool_path()}};
  spec.in = input ? child::Spec::Stream::pipe : child::Spec::Stream::null;
  child::RunOptions options;
  options.limit = time_limit();
  // options.input points into this function's own copy, which lives until child::run() has
  // returned.
  if (input)
    options.input = &*input;
  // A gateway that quits before reading its input still says why in its reply.
  options.kill_on_write_failure = false;
  auto finished = child::run(spec, options);
  if (!finished) {
    const auto& error = finished.error();
    // Each case returns, so the code below may dereference finished. A new failure kind needs a
    // case here that returns as well.
    switch (error.kind) {
    case child::Failure::start:
      return fail(fill("Couldn't start the gateway: {}", error.system_text));
    case child::Failure::lost:
      return fail(fill("Lost track of the gateway: {}", error.system_text));
    case child::Failure::write: // not reached: write failures are waited out
    case child::Failure::timeout:
      return fail(kTimedOut);
    }
  }
  return outcome_of(*finished);
}

} // namespace pellmora::gateway
