#pragma once
// The command bridge as the program sees it: one invocation per page call, answered once
// through its Responder, with argument readers that produce the bridge's own errors and
// channels that stream messages to the calling page before the call settles.
//
// No GTK here: the program's command registry and its tests use these types directly.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace pellmora::layer {

// Request headers of a raw-body call, names in lower case.
using Headers = std::map<std::string, std::string>;

namespace detail {
struct CallState;
struct ChannelState;
} // namespace detail

// Answers one call. Copies share the call; the first answer wins and later ones are
// ignored. Safe from any thread: page answers are posted to the main loop. A call whose
// last Responder goes without an answer rejects with "The command {} ended without an answer."
class Responder {
public:
  Responder() = default;
  // A responder that hands its answer to `on_answer` (on the answering thread) and
  // channel messages to `on_message`: for tests and for callers outside the bridge.
  static Responder capture(std::function<void(result<nlohmann::json>)> on_answer,
                           std::function<void(const nlohmann::json&)> on_message = {});

  // Objects keep their keys in the order given: declared records reach the page as declared.
  void resolve(nlohmann::ordered_json value) const;
  // `message` is one plain-English sentence; the page's promise rejects with it unchanged.
  void reject(std::string message) const;
  void answer(result<nlohmann::ordered_json> outcome) const;
  bool settled() const;

  explicit Responder(std::shared_ptr<detail::CallState> call) : m_call(std::move(call)) {}
  const std::shared_ptr<detail::CallState>& call() const { return m_call; }

private:
  std::shared_ptr<detail::CallState> m_call;
};

// A channel the page passed as an argument. send() is safe from any thread; every message
// sent before the call's answer reaches the page before the page sees the answer.
class Channel {
public:
  Channel() = default;
  void send(const nlohmann::json& message) const;
  std::uint64_t id() const;

  explicit Channel(std::shared_ptr<detail::ChannelState> state) : m_state(std::move(state)) {}

private:
  std::shared_ptr<detail::ChannelState> m_state;
};

// The arguments of one call: a JSON object with camelCase keys. Every reader answers the
// value or the bridge's argument error naming the command and the key, e.g.
// "invalid args `name` for command `set_app_icon`: command set_app_icon missing required key name".
// Optional readers accept a missing key or null.
class Args {
public:
  Args() = default;
  Args(std::string command, nlohmann::json object, Responder call = {});

  const std::string& command() const { return m_command; }
  const nlohmann::json& json() const { return m_object; }
  // The key is present and not null.
  bool has(std::string_view key) const;

  result<std::string> string(std::string_view key) const;
  result<bool> boolean(std::string_view key) const;
  result<double> f64(std::string_view key) const;
  result<float> f32(std::string_view key) const;
  result<std::uint32_t> u32(std::string_view key) const;
  result<std::int64_t> i64(std::string_view key) const;
  // Any JSON value; the key must be present (null counts as present).
  result<nlohmann::json> value(std::string_view key) const;

  result<std::optional<std::string>> optional_string(std::string_view key) const;
  result<std::optional<bool>> optional_boolean(std::string_view key) const;
  result<std::optional<double>> optional_f64(std::string_view key) const;
  result<std::optional<std::int64_t>> optional_i64(std::string_view key) const;
  result<std::optional<nlohmann::json>> optional_value(std::string_view key) const;

  // A record read with its nlohmann from_json; whatever it throws becomes the argument error.
  template <class T> result<T> get(std::string_view key) const {
    auto v = present(key);
    if (!v)
      return std::unexpected(v.error());
    try {
      return (*v)->template get<T>();
    } catch (const std::exception& e) {
      return std::unexpected(error(key, strip_json_prefix(e.what())));
    }
  }

  // A channel created by the page (the page side's Channel object).
  result<Channel> channel(std::string_view key) const;

  // The bridge's argument error for this command and key.
  std::string error(std::string_view key, std::string_view detail) const;

private:
  result<const nlohmann::json*> present(std::string_view key) const;
  const nlohmann::json* find(std::string_view key) const;
  std::string wrong_type(std::string_view key, const char* expected,
                         const nlohmann::json& found) const;
  static std::string strip_json_prefix(std::string_view what);

  std::string m_command;
  nlohmann::json m_object = nlohmann::json::object();
  Responder m_call;
};

// One call from a page.
struct Invocation {
  std::string command;             // byte for byte as the page sent it
  Args args;                       // an empty object for the raw-body form
  std::optional<std::string> body; // the raw request body, raw-body form only
  Headers headers;                 // the request headers, raw-body form only
  std::string window;              // label of the calling window
  Responder responder;

  void resolve(nlohmann::ordered_json value) const { responder.resolve(std::move(value)); }
  void reject(std::string message) const { responder.reject(std::move(message)); }
  void answer(result<nlohmann::ordered_json> outcome) const {
    responder.answer(std::move(outcome));
  }
};

// The program's single command handler: true when it handled (or started) the call.
// A call it does not handle is rejected by the bridge with "command {} not found".
using CommandHandler = std::function<bool(Invocation&&)>;

// The bridge's own errors.
std::string not_found_error(std::string_view command);

// Serialises JSON for a page: invalid UTF-8 is replaced instead of throwing.
std::string dump_json(const nlohmann::json& value);
std::string dump_json(const nlohmann::ordered_json& value);

} // namespace pellmora::layer
