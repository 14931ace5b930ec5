/*
 * Turns JSON, from text or from a value already parsed, into a Settings record or a message about
 * the first thing refused. settings_from_text fills a Node tree through NodeBuilder,
 * settings_from_json copies its value into one with from_json, and both hand the root to
 * read_settings_node. From there read_record walks a table of Member entries for each record type,
 * whose read functions check one value and go down into nested records. The first error ends the
 * reading and is passed up, so a caller gets a complete record or none.
 */
#include "keep_awake/keep_awake_settings.hpp"

#include <limits>
#include <utility>

#include "core/text.hpp"

// Strict reading of the settings. nlohmann's own tree would accept a repeated key and
// turn 1.0 into a number like 1, so the text goes through a SAX pass into a small tree
// that keeps both, and one reader serves the file text and the command's JSON value.

namespace pellmora::keep_awake {
namespace {

// A parsed JSON value that keeps what nlohmann's own tree loses: repeated keys and
// whether a number was written as a whole number.
struct Node {
  enum class Kind {
    null,
    boolean,
    integer,
    unsigned_integer,
    floating,
    string,
    array,
    object,
    bytes
  };
  // Tells which of the fields below holds the value; the others keep their defaults and mean
  // nothing.
  Kind kind = Kind::null;
  bool flag = false;
  int64_t integer = 0;
  uint64_t unsigned_integer = 0;
  std::string text; // string value, or a floating number's token
  std::vector<Node> items;
  std::vector<std::pair<std::string, Node>> members;

  static Node of(Kind kind) {
    Node n;
    n.kind = kind;
    return n;
  }
  // The overloads choose the kind from the argument's exact type. Kind is a scoped enum and does
  // not convert to bool or a number, but a plain int would be ambiguous, so integers must come in
  // as int64_t or uint64_t.
  static Node of(bool value) {
    Node n = of(Kind::boolean);
    n.flag = value;
    return n;
  }
  static Node of(int64_t value) {
    Node n = of(Kind::integer);
    n.integer = value;
    return n;
  }
  static Node of(uint64_t value) {
    Node n = of(Kind::unsigned_integer);
    n.unsigned_integer = value;
    return n;
  }
  static Node of(Kind kind, std::string text) {
    Node n = of(kind);
    n.text = std::move(text);
    return n;
  }
};

// Builds a Node tree from nlohmann's SAX events.
class NodeBuilder {
public:
  // Like the other handlers, returns true to let the parser go on; false stops it.
  bool null() { return put(Node{}); }
  bool boolean(bool value) { return put(Node::of(value)); }
  bool number_integer(int64_t value) { return put(Node::of(value)); }
  bool number_unsigned(uint64_t value) { return put(Node::of(value)); }
  bool number_float(double, const std::string& token) {
    // Keeps the number as it was written, so an error message can show 1.0 and not a reformatted
    // value.
    return put(Node::of(Node::Kind::floating, token));
  }
  bool string(std::string& value) { return put(Node::of(Node::Kind::string, std::move(value))); }
  bool binary(nlohmann::json::binary_t&) { return false; }
  bool start_object(std::size_t) {
    // An open container waits on the stack and joins its parent only in close(), once its contents
    // are complete.
    m_stack.push_back(Node::of(Node::Kind::object));
    return true;
  }
  bool key(std::string& name) {
    // Keys form a stack of their own, because an outer key still waits for its value while the
    // keys of a nested object come and go above it.
    m_keys.push_back(std::move(name));
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) {
    m_stack.push_back(Node::of(Node::Kind::array));
    return true;
  }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
    // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
    std::string what = e.what();
    auto cut = what.find("] ");
    m_error = cut == std::string::npos ? what : what.substr(cut + 2);
    return false;
  }

  // Moves the tree out, so it is to be called once, after parsing. The result is empty if no
  // top-level value was completed.
  std::optional<Node> take() { return std::move(m_root); }
  const std::string& error() const { return m_error; }

private:
  // Attaches a finished value to whatever is open. For {"a":[1]}, the 1 joins the array on top of
  // the stack; when the array closes, the object is on top again and takes it under the waiting
  // key "a".
  bool put(Node n) {
    if (m_stack.empty()) {
      m_root = std::move(n);
    } else if (m_stack.back().kind == Node::Kind::object) {
      m_stack.back().members.emplace_back(std::move(m_keys.back()), std::move(n));
      m_keys.pop_back();
    } else {
      m_stack.back().items.push_back(std::move(n));
    }
    return true;
  }
  bool close() {
    Node n = std::move(m_stack.back());
    // The container must leave the stack before put() runs, or it would be attached to itself
    // instead of to its parent.
    m_stack.pop_back();
    return put(std::move(n));
  }

  std::vector<Node> m_stack;
  std::vector<std::string> m_keys;
  std::optional<Node> m_root;
  std::string m_error;
};

// Copies a parsed value into the same tree that text produces, going down through arrays and
// objects, so one set of readers and messages serves both. Repeated keys cannot show up by this
// route, since nlohmann's object holds one value for each key.
Node from_json(const nlohmann::json& value) {
  using T = nlohmann::json::value_t;
  switch (value.type()) {
  case T::boolean:
    return Node::of(value.get<bool>());
  case T::number_integer:
    return Node::of(value.get<int64_t>());
  case T::number_unsigned:
    return Node::of(value.get<uint64_t>());
  case T::number_float:
    // A parsed value no longer has its original token, so its printed form stands in for it; what
    // counts is that the kind stays floating and is refused where an integer is needed.
    return Node::of(Node::Kind::floating, value.dump());
  case T::string:
    return Node::of(Node::Kind::string, value.get<std::string>());
  case T::array: {
    Node n = Node::of(Node::Kind::array);
    for (const auto& item : value)
      n.items.push_back(from_json(item));
    return n;
  }
  case T::object: {
    Node n = Node::of(Node::Kind::object);
    for (const auto& [k, v] : value.items())
      n.members.emplace_back(k, from_json(v));
    return n;
  }
  case T::binary:
    return Node::of(Node::Kind::bytes);
  default:
    return Node{};
  }
}

std::string describe(const Node& n) {
  switch (n.kind) {
  case Node::Kind::null:
    return "null";
  case Node::Kind::boolean:
    return n.flag ? "boolean `true`" : "boolean `false`";
  case Node::Kind::integer:
    return fill("integer `{}`", n.integer);
  case Node::Kind::unsigned_integer:
    return fill("integer `{}`", n.unsigned_integer);
  case Node::Kind::floating:
    return fill("floating point `{}`", n.text);
  case Node::Kind::string:
    // Printing through nlohmann adds the quotes and escapes. The replace handler substitutes
    // invalid UTF-8, where the default one would throw while an error message is being built.
    return "string " +
           nlohmann::json(n.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  case Node::Kind::array:
    return "sequence";
  case Node::Kind::object:
    return "map";
  case Node::Kind::bytes:
    return "byte array";
  }
  return "value";
}

std::unexpected<std::string> wrong_type(const Node& n, std::string_view expected) {
  return fail(fill("invalid type: {}, expected {}", describe(n), expected));
}

std::unexpected<std::string> wrong_value(const Node& n, std::string_view expected) {
  return fail(fill("invalid value: {}, expected {}", describe(n), expected));
}

std::unexpected<std::string> too_short(std::size_t length, std::string_view expected) {
  return fail(fill("invalid length {}, expected {}", length, expected));
}

std::unexpected<std::string> too_long(std::size_t length) {
  // Shares the length message with short arrays: 7 values for a schedule give "invalid length 7,
  // expected fewer elements in array".
  return too_short(length, "fewer elements in array");
}

result<> read_string(const Node& n, std::string& out) {
  if (n.kind != Node::Kind::string)
    return wrong_type(n, "a string");
  out = n.text;
  return {};
}

result<> read_bool(const Node& n, bool& out) {
  if (n.kind != Node::Kind::boolean)
    return wrong_type(n, "a boolean");
  out = n.flag;
  return {};
}

// Checks only that each day fits a byte: 9 is accepted here and 256 is refused.
result<> read_days(const Node& n, std::vector<uint8_t>& out) {
  if (n.kind != Node::Kind::array)
    return wrong_type(n, "a sequence");
  out.clear();
  for (const Node& day : n.items) {
    // Both integer kinds have to be handled: nlohmann's parser reports 3 as unsigned and -3 as
    // signed, and a JSON value built in code can hold a signed 3.
    if (day.kind == Node::Kind::integer) {
      if (day.integer < 0 || day.integer > 255)
        return wrong_value(day, "u8");
      out.push_back(static_cast<uint8_t>(day.integer));
    } else if (day.kind == Node::Kind::unsigned_integer) {
      if (day.unsigned_integer > 255)
        return wrong_value(day, "u8");
      out.push_back(static_cast<uint8_t>(day.unsigned_integer));
    } else {
      return wrong_type(day, "u8");
    }
  }
  return {};
}

result<> read_until(const Node& n, std::optional<int64_t>& out) {
  switch (n.kind) {
  case Node::Kind::null:
    out.reset();
    return {};
  case Node::Kind::integer:
    out = n.integer;
    return {};
  case Node::Kind::unsigned_integer:
    // Compared as unsigned before the cast, since 9223372036854775808 and above would turn
    // negative as an int64_t.
    if (n.unsigned_integer > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return wrong_value(n, "i64");
    out = static_cast<int64_t>(n.unsigned_integer);
    return {};
  default:
    return wrong_type(n, "i64");
  }
}

// One member of a record: its key, whether it must be present, and how to read it.
template <class Record> struct Member {
  // An entry's place in its table is also its place in the array form, so reordering a table
  // changes what array input means.
  const char* key;
  bool required;
  result<> (*read)(const Node&, Record&);
};

// Reads a record in object form (any key order, unknown keys skipped, repeated keys
// refused) or array form (values in declared order, defaults for a short array).
template <class Record, std::size_t N>
result<Record> read_record(const Node& n, const Member<Record> (&members)[N],
                           std::string_view expected, std::string_view length_expected) {
  // Starts with the defaults declared in the record type, which stay for optional members that are
  // absent: enabled and onlyOnPower remain true.
  Record record;
  bool present[N] = {};
  if (n.kind == Node::Kind::object) {
    // Filled before the key is looked up, so a repeated key is refused even if it is unknown. The
    // views point into n.members, which outlives this list.
    std::vector<std::string_view> seen;
    for (const auto& [key, value] : n.members) {
      for (auto s : seen)
        if (s == key)
          return fail(fill("duplicate field `{}`", key));
      seen.push_back(key);
      for (std::size_t i = 0; i < N; ++i) {
        if (key != members[i].key)
          continue;
        if (auto r = members[i].read(value, record); !r)
          return std::unexpected(r.error());
        present[i] = true;
      }
    }
  } else if (n.kind == Node::Kind::array) {
    // Has to come before the loop, which uses the item's position as an index into members and
    // present.
    if (n.items.size() > N)
      return too_long(n.items.size());
    for (std::size_t i = 0; i < n.items.size(); ++i) {
      if (auto r = members[i].read(n.items[i], record); !r)
        return std::unexpected(r.error());
      present[i] = true;
    }
    // Three values for a schedule stop before "start", which is required, and give "invalid length
    // 3, expected struct Schedule with 6 elements". Five values pass, and enabled keeps its
    // default.
    for (std::size_t i = n.items.size(); i < N; ++i)
      if (members[i].required)
        return too_short(n.items.size(), length_expected);
  } else {
    return wrong_type(n, expected);
  }
  // Matters for the object form only, as the loop above has already refused an array that lacks a
  // required member.
  for (std::size_t i = 0; i < N; ++i)
    if (members[i].required && !present[i])
      return fail(fill("missing field `{}`", members[i].key));
  return record;
}

// Here until is required, which applies to the array form: [null] is a request without an end,
// while [] fails with length 0.
const Member<Once> kOnceMembers[] = {
    {"until", true, [](const Node& n, Once& o) { return read_until(n, o.until); }},
};

result<Once> read_once(const Node& n) {
  if (n.kind == Node::Kind::object) {
    // In object form an absent `until` means "until turned off".
    Member<Once> optional_until[] = {{"until", false, kOnceMembers[0].read}};
    return read_record(n, optional_until, "struct Once", "struct Once with 1 element");
  }
  return read_record(n, kOnceMembers, "struct Once", "struct Once with 1 element");
}

// Only name and enabled may be left out of the object form. As name comes before required members,
// the array form can leave out just the last value, enabled.
const Member<Schedule> kScheduleMembers[] = {
    {"id", true, [](const Node& n, Schedule& s) { return read_string(n, s.id); }},
    {"name", false, [](const Node& n, Schedule& s) { return read_string(n, s.name); }},
    {"days", true, [](const Node& n, Schedule& s) { return read_days(n, s.days); }},
    {"start", true, [](const Node& n, Schedule& s) { return read_string(n, s.start); }},
    {"end", true, [](const Node& n, Schedule& s) { return read_string(n, s.end); }},
    {"enabled", false, [](const Node& n, Schedule& s) { return read_bool(n, s.enabled); }},
};

// One bad schedule refuses the whole list, and with it the settings, so a schedule is never
// dropped silently.
result<> read_schedules(const Node& n, std::vector<Schedule>& out) {
  if (n.kind != Node::Kind::array)
    return wrong_type(n, "a sequence");
  out.clear();
  for (const Node& item : n.items) {
    auto s =
        read_record(item, kScheduleMembers, "struct Schedule", "struct Schedule with 6 elements");
    if (!s)
      return std::unexpected(s.error());
    out.push_back(std::move(*s));
  }
  return {};
}

result<> read_optional_once(const Node& n, std::optional<Once>& out) {
  // Null clears the request. This differs from {} or {"until":null}, which store a request that
  // has no end.
  if (n.kind == Node::Kind::null) {
    out.reset();
    return {};
  }
  auto once = read_once(n);
  if (!once)
    return std::unexpected(once.error());
  out = *once;
  return {};
}

// Nothing is required at this level, so {} and [] both give the default settings, and an object
// with only some of the keys changes just those.
const Member<Settings> kSettingsMembers[] = {
    {"once", false, [](const Node& n, Settings& s) { return read_optional_once(n, s.once); }},
    {"schedules", false, [](const Node& n, Settings& s) { return read_schedules(n, s.schedules); }},
    {"whileAgents", false, [](const Node& n, Settings& s) { return read_bool(n, s.whileAgents); }},
    {"onlyOnPower", false, [](const Node& n, Settings& s) { return read_bool(n, s.onlyOnPower); }},
    {"keepDisplay", false, [](const Node& n, Settings& s) { return read_bool(n, s.keepDisplay); }},
};

result<Settings> read_settings_node(const Node& n) {
  return read_record(n, kSettingsMembers, "struct Settings", "struct Settings with 5 elements");
}

} // namespace

result<Settings> settings_from_text(std::string_view text) {
  // nlohmann skips a byte-order mark; the file format does not allow one.
  if (text.starts_with("\xEF\xBB\xBF"))
    return fail("a byte-order mark is not allowed");
  NodeBuilder builder;
  // Strict mode makes text after the first value an error, and comments are refused as well. The
  // builder's handlers run during this call, so the tree is complete when it returns true.
  bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
  auto root = builder.take();
  // The fixed text is for a stop that left no message in the builder, so the caller always gets a
  // non-empty reason.
  if (!ok || !root)
    return fail(builder.error().empty() ? "invalid JSON" : builder.error());
  return read_settings_node(*root);
}

result<Settings> settings_from_json(const nlohmann::json& value) {
  return read_settings_node(from_json(value));
}

} // namespace pellmora::keep_awake
