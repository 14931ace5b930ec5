/*
 * Finds a native command by name and runs it, on the calling thread or as a spawned task. A call
 * goes from handler to dispatch, which looks it up with find and passes its body to run; there the
 * value, error or exception becomes the one answer to the page.
 */
#include "shell/commands.hpp"

#include <glib.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <stdexcept>

#include "core/text.hpp"
#include "layer/runtime.hpp"

namespace pellmora::commands {
namespace {

// Command names are at most this long; the table check keeps it so.
constexpr std::size_t kLongestName = 23;

using Buckets = std::array<std::vector<const Command*>, kLongestName + 1>;

// Slot n holds the commands whose names have n bytes. The pointers lead into the static vector
// behind table(), which must not change afterwards.
Buckets by_length() {
  Buckets buckets;
  for (const auto& command : table()) {
    if (command.name.size() > kLongestName)
      throw std::logic_error("a command name is too long");
    buckets[command.name.size()].push_back(&command);
  }
  return buckets;
}

void send(const layer::Invocation& call, result<Value> outcome) {
  if (outcome) {
    call.resolve(std::move(*outcome));
  } else {
    call.reject(std::move(outcome.error()));
  }
}

// No exception leaves a command: it becomes the page's rejection.
void run(const Env& env, const Body& body, const layer::Invocation& call) {
  try {
    send(call, body(env, call));
  } catch (const std::exception& e) {
    call.reject(fill("The command {} failed: {}", call.command, e.what()));
  }
}

} // namespace

// The throw is caught in run and reaches the page as a rejection.
layer::App& Env::application() const {
  if (!app)
    throw std::runtime_error("the app isn't running");
  return *app;
}

layer::ManagedStore& Env::records() const {
  if (!store)
    throw std::runtime_error("the app's records aren't there");
  return *store;
}

const Command* find(std::string_view name) {
  static const Buckets buckets = by_length();
  // Checked before indexing: with 24 slots, a name of 24 bytes or more has none.
  if (name.size() >= buckets.size())
    return nullptr;
  for (const Command* command : buckets[name.size()]) {
    if (command->name == name)
      return command;
  }
  return nullptr;
}

bool dispatch(const Env& env, layer::Invocation&& call) {
  const Command* command = find(call.command);
  if (!command)
    return false;
  if (command->kind == Kind::Ui) {
    run(env, command->body, call);
  } else {
    // The task can outlive this function, so it owns copies of env and the body, and the call is
    // moved into it.
    layer::spawn_task(
        [env, body = command->body, call = std::move(call)] { run(env, body, call); });
  }
  return true;
}

layer::CommandHandler handler(std::shared_ptr<const Env> env) {
  return
      [env = std::move(env)](layer::Invocation&& call) { return dispatch(*env, std::move(call)); };
}

std::string valid_utf8(std::string_view bytes) {
  // The result is newly allocated by GLib and must be released with g_free.
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

std::string local_hostname() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0)
    return "";
  return valid_utf8(name);
}

} // namespace pellmora::commands
