/*
 * Carries a page's call through its life: arguments are read out of a JSON object with typed
 * checks, messages may go out over channels, and one answer settles the call. Responder and
 * Channel are thin handles on a shared call state, which holds the settled flag, the count of sent
 * messages and the delivery callbacks. Args turns a missing key or a wrong type into an error
 * result naming the key and the command, so a handler can pass it straight to the responder. A
 * call dropped unsettled rejects itself.
 */
#include "bridge.hpp"

#include <cmath>
#include <limits>

#include "bridge_internal.hpp"
#include "core/text.hpp"

namespace pellmora::layer {
namespace detail {

// Runs when the last owner of the call lets go. The exchange marks the call settled, so the
// fallback rejection goes out only if no answer did.
CallState::~CallState() {
  if (!settled.exchange(true) && deliver) {
    try {
      deliver(false, fill("The command {} ended without an answer.", command), sent.load());
    } catch (...) {
      // A destructor must not throw; the page then never hears back.
    }
  }
}

// The atomic exchange picks a single winner when several threads answer at once; later callers get
// false and their payload is dropped. The flag is set before delivery, so a callback that answers
// again is refused too. The count of messages sent so far goes along with the answer.
bool CallState::settle(bool ok, nlohmann::ordered_json payload) {
  if (settled.exchange(true))
    return false;
  if (deliver)
    deliver(ok, std::move(payload), sent.load());
  return true;
}

} // namespace detail

namespace {

// Wording for the "found" half of a type error. A float reads "a number" even when its value is
// whole, so 1.0 is "a number" and 1 is "an integer".
const char* type_name(const nlohmann::json& v) {
  switch (v.type()) {
  case nlohmann::json::value_t::null:
    return "null";
  case nlohmann::json::value_t::boolean:
    return "a boolean";
  case nlohmann::json::value_t::string:
    return "a string";
  case nlohmann::json::value_t::array:
    return "an array";
  case nlohmann::json::value_t::object:
    return "an object";
  case nlohmann::json::value_t::number_integer:
  case nlohmann::json::value_t::number_unsigned:
    return "an integer";
  case nlohmann::json::value_t::number_float:
    return "a number";
  default:
    return "an unknown value";
  }
}

} // namespace

std::string not_found_error(std::string_view command) {
  return fill("command {} not found", command);
}

// Compact, on one line (indent -1). Invalid UTF-8 becomes the replacement character; the library's
// default handler would throw on it instead.
std::string dump_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string dump_json(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Responder

Responder Responder::capture(std::function<void(result<nlohmann::json>)> on_answer,
                             std::function<void(const nlohmann::json&)> on_message) {
  // Builds a call whose answer goes to plain callbacks; the message count and the channel id are
  // dropped on the way.
  auto call = std::make_shared<detail::CallState>();
  call->deliver = [on_answer = std::move(on_answer)](bool ok, nlohmann::ordered_json payload,
                                                     std::uint64_t) {
    if (!on_answer)
      return;
    if (ok) {
      // Converting to the unordered type sorts object keys, so the order the handler wrote them in
      // is not kept.
      on_answer(nlohmann::json(std::move(payload)));
    } else {
      // A string rejection is passed on bare, without JSON quotes; another payload such as
      // {"code":1} becomes its JSON text.
      on_answer(fail(payload.is_string() ? payload.get<std::string>() : dump_json(payload)));
    }
  };
  if (on_message) {
    call->on_message = [on_message = std::move(on_message)](
                           std::uint64_t, const nlohmann::json& message) { on_message(message); };
  }
  return Responder(std::move(call));
}

void Responder::resolve(nlohmann::ordered_json value) const {
  if (m_call)
    m_call->settle(true, std::move(value));
}

void Responder::reject(std::string message) const {
  if (m_call)
    m_call->settle(false, nlohmann::ordered_json(std::move(message)));
}

void Responder::answer(result<nlohmann::ordered_json> outcome) const {
  if (outcome) {
    resolve(std::move(*outcome));
  } else {
    reject(std::move(outcome.error()));
  }
}

// A responder without a call counts as settled, in step with resolve and reject, which do nothing
// on it.
bool Responder::settled() const {
  return !m_call || m_call->settled.load();
}

// Channel

void Channel::send(const nlohmann::json& message) const {
  if (!m_state || !m_state->call)
    return;
  auto& call = *m_state->call;
  // Counted before the handler runs, and even when there is none, so the total given at settlement
  // includes this message.
  call.sent.fetch_add(1);
  if (call.on_message)
    call.on_message(m_state->id, message);
}

std::uint64_t Channel::id() const {
  return m_state ? m_state->id : 0;
}

// Args

Args::Args(std::string command, nlohmann::json object, Responder call)
    : m_command(std::move(command)), m_object(std::move(object)), m_call(std::move(call)) {
  // Anything but an object becomes an empty one, so a call with null or an array as arguments gets
  // the missing-key error for each required key.
  if (!m_object.is_object())
    m_object = nlohmann::json::object();
}

// The pointer refers into m_object and must not outlive this Args.
const nlohmann::json* Args::find(std::string_view key) const {
  auto it = m_object.find(key);
  return it == m_object.end() ? nullptr : &*it;
}

// An explicit null counts as absent here, which is what lets the optional readers treat null and a
// missing key alike.
bool Args::has(std::string_view key) const {
  const auto* v = find(key);
  return v && !v->is_null();
}

std::string Args::error(std::string_view key, std::string_view detail) const {
  return fill("invalid args `{}` for command `{}`: {}", key, m_command, detail);
}

std::string Args::wrong_type(std::string_view key, const char* expected,
                             const nlohmann::json& found) const {
  return error(key, fill("expected {}, found {}", expected, type_name(found)));
}

// Turns "[json.exception.type_error.302] type must be string" into "type must be string". Text
// without the bracketed prefix is returned unchanged.
std::string Args::strip_json_prefix(std::string_view what) {
  // nlohmann writes "[json.exception.type_error.302] type must be ..."
  if (!what.empty() && what.front() == '[') {
    auto end = what.find("] ");
    if (end != std::string_view::npos)
      what.remove_prefix(end + 2);
  }
  return std::string(what);
}

// Tests only that the key exists. A null passes, so string() then reports "expected a string,
// found null", while value() returns the null itself.
result<const nlohmann::json*> Args::present(std::string_view key) const {
  const auto* v = find(key);
  if (!v) {
    return fail(error(key, fill("command {} missing required key {}", m_command, key)));
  }
  return v;
}

result<std::string> Args::string(std::string_view key) const {
  auto v = present(key);
  if (!v)
    return std::unexpected(v.error());
  if (!(*v)->is_string())
    return fail(wrong_type(key, "a string", **v));
  return (*v)->get<std::string>();
}

result<bool> Args::boolean(std::string_view key) const {
  auto v = present(key);
  if (!v)
    return std::unexpected(v.error());
  if (!(*v)->is_boolean())
    return fail(wrong_type(key, "a boolean", **v));
  return (*v)->get<bool>();
}

// Integers are accepted as well; beyond 2^53 they may be rounded to the nearest double.
result<double> Args::f64(std::string_view key) const {
  auto v = present(key);
  if (!v)
    return std::unexpected(v.error());
  if (!(*v)->is_number())
    return fail(wrong_type(key, "a number", **v));
  return (*v)->get<double>();
}

result<float> Args::f32(std::string_view key) const {
  auto v = f64(key);
  if (!v)
    return std::unexpected(v.error());
  return static_cast<float>(*v);
}

result<std::uint32_t> Args::u32(std::string_view key) const {
  auto v = present(key);
  if (!v)
    return std::unexpected(v.error());
  const auto& j = **v;
  // The library keeps signed and unsigned integers as separate kinds, and is_number_integer is
  // true for both, so a non-negative value is taken from either.
  if (j.is_number_unsigned() || (j.is_number_integer() && j.get<std::int64_t>() >= 0)) {
    auto n = j.get<std::uint64_t>();
    if (n <= std::numeric_limits<std::uint32_t>::max())
      return static_cast<std::uint32_t>(n);
    return fail(error(key, fill("{} is too large for a 32-bit whole number", n)));
  }
  // Only negative integers get this far: -1 is refused here, 4294967296 by the range check above,
  // and 1.5 by the type error below.
  if (j.is_number_integer()) {
    return fail(error(key, fill("{} is not an unsigned whole number", j.get<std::int64_t>())));
  }
  return fail(wrong_type(key, "an unsigned whole number", j));
}

result<std::int64_t> Args::i64(std::string_view key) const {
  auto v = present(key);
  if (!v)
    return std::unexpected(v.error());
  const auto& j = **v;
  if (j.is_number_integer() && !j.is_number_unsigned())
    return j.get<std::int64_t>();
  if (j.is_number_unsigned()) {
    auto n = j.get<std::uint64_t>();
    // Compared as unsigned, since casting first would turn 9223372036854775808 into a negative
    // number.
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(n);
    }
    return fail(error(key, fill("{} is too large for a 64-bit whole number", n)));
  }
  return fail(wrong_type(key, "a whole number", j));
}

result<nlohmann::json> Args::value(std::string_view key) const {
  auto v = present(key);
  if (!v)
    return std::unexpected(v.error());
  return **v;
}

// Absent or null gives an empty optional, but a present value of the wrong type is still an error,
// not an empty result. The other typed optional readers follow the same rule.
result<std::optional<std::string>> Args::optional_string(std::string_view key) const {
  if (!has(key))
    return std::optional<std::string>();
  auto v = string(key);
  if (!v)
    return std::unexpected(v.error());
  return std::optional<std::string>(std::move(*v));
}

result<std::optional<bool>> Args::optional_boolean(std::string_view key) const {
  if (!has(key))
    return std::optional<bool>();
  auto v = boolean(key);
  if (!v)
    return std::unexpected(v.error());
  return std::optional<bool>(*v);
}

result<std::optional<double>> Args::optional_f64(std::string_view key) const {
  if (!has(key))
    return std::optional<double>();
  auto v = f64(key);
  if (!v)
    return std::unexpected(v.error());
  return std::optional<double>(*v);
}

result<std::optional<std::int64_t>> Args::optional_i64(std::string_view key) const {
  if (!has(key))
    return std::optional<std::int64_t>();
  auto v = i64(key);
  if (!v)
    return std::unexpected(v.error());
  return std::optional<std::int64_t>(*v);
}

result<std::optional<nlohmann::json>> Args::optional_value(std::string_view key) const {
  if (!has(key))
    return std::optional<nlohmann::json>();
  // has() has already shown that the key exists, so find() cannot return null here.
  return std::optional<nlohmann::json>(*find(key));
}

result<Channel> Args::channel(std::string_view key) const {
  auto v = present(key);
  if (!v)
    return std::unexpected(v.error());
  const auto& j = **v;
  const nlohmann::json* id = nullptr;
  if (j.is_object()) {
    auto it = j.find(detail::kChannelKey);
    if (it != j.end())
      id = &*it;
  }
  // A channel arrives as an object holding a non-negative integer under the channel key. id stays
  // null for other shapes, and the check on it comes first so that it is not dereferenced.
  const bool valid =
      id && (id->is_number_unsigned() || (id->is_number_integer() && id->get<std::int64_t>() >= 0));
  if (!valid)
    return fail(wrong_type(key, "a channel", j));
  auto state = std::make_shared<detail::ChannelState>();
  // Ties the channel to this call, so its messages use the call's handler and add to the count
  // delivered with the answer.
  state->call = m_call.call();
  state->id = id->get<std::uint64_t>();
  return Channel(std::move(state));
}

} // namespace pellmora::layer
