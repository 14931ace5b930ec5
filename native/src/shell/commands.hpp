#pragma once
// The command registry: the 44 native commands the pages invoke by name. "UI" commands read
// their arguments, run and answer on the main thread inside the handler; "task" commands are
// started on the task runtime, where they read their own arguments and answer when done.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "layer/bridge.hpp"

namespace pellmora::layer {
class App;
class ManagedStore;
} // namespace pellmora::layer

namespace pellmora::commands {

// What the commands reach: the managed records and, once it runs, the application.
// Start-up fills in `app` at the beginning of the setup hook; tests may leave it null and
// use a store of their own.
struct Env {
  layer::ManagedStore* store = nullptr;
  layer::App* app = nullptr;

  // Ends the command with an error when the application isn't there (tests without one).
  layer::App& application() const;
  layer::ManagedStore& records() const;
};

enum class Kind { Ui, Task };

// Reads the command's arguments in their documented order and does the work. An error
// text becomes the page's rejection; a value (null for none) its result. Results are
// ordered so declared records keep their field order; generic maps arrive already sorted.
using Value = nlohmann::ordered_json;
using Body = std::function<result<Value>(const Env&, const layer::Invocation&)>;

struct Command {
  std::string_view name;
  Kind kind;
  Body body;
};

// Every command, in the documented order.
const std::vector<Command>& table();

// The command called exactly `name` (case-sensitive, byte for byte), or nullptr. Only names
// of lengths 8, 10 and 12 to 23 exist, so other lengths are refused at once.
const Command* find(std::string_view name);

// Handles one call: false for a name that is not a command (the bridge then answers "not
// found"). UI commands are answered before it returns; tasks are started and answer later.
bool dispatch(const Env& env, layer::Invocation&& call);

// The handler for the builder. `env` is read when a call arrives.
layer::CommandHandler handler(std::shared_ptr<const Env> env);

// Inline commands and their pure parts.
// "local_hostname": the host name with bytes that are not UTF-8 replaced by U+FFFD.
std::string local_hostname();
std::string valid_utf8(std::string_view bytes);

} // namespace pellmora::commands
