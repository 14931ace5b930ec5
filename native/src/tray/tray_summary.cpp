/*
 * Reads two loosely shaped JSON records, the web client's snapshot and the local gateway status,
 * into the small structs that the menu is built from. Lookups go through member, which answers
 * null for a wrong type or a missing key, so they can be chained without checks and unusable data
 * ends as zero, false or a default text. summarize tests its cases in a fixed order and the first
 * match wins.
 */
#include "tray/tray_summary.hpp"

#include <vector>

#include "core/text.hpp"

namespace pellmora::tray {
namespace {

// Lives as long as the program, so member can return a reference to it.
const nlohmann::json kNull;

// The member at key, or null when the value is no object or has no such key.
const nlohmann::json& member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object())
    return kNull;
  auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

bool is_true(const nlohmann::json& value) {
  // The type test comes first because get<bool> throws on other types; 1 and "true" count as
  // false.
  return value.is_boolean() && value.get<bool>();
}

std::string counted(uint64_t n, const char* one, const char* many) {
  return fill("{} {}", n, n == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty())
      out += separator;
    out += part;
  }
  return out;
}

} // namespace

uint64_t count_at(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json& value = member(object, key);
  if (value.is_number_unsigned())
    return value.get<uint64_t>();
  // A non-negative integer built from a signed C++ value stays signed in nlohmann::json, so both
  // forms are read. 3 gives 3 either way, while -1, 3.0 and "3" give 0.
  if (value.is_number_integer() && value.get<int64_t>() >= 0)
    return static_cast<uint64_t>(value.get<int64_t>());
  return 0;
}

Summary summarize(const nlohmann::json& snapshot) {
  // Tested before the connection, so a signed-out snapshot that is also offline reads "Not signed
  // in".
  if (!is_true(member(snapshot, "signedIn")))
    return {"Not signed in", 0, kProblem};
  if (member(snapshot, "connection") == "offline")
    return {"Can't reach the server", 0, kProblem};

  const uint64_t waiting = count_at(snapshot, "waiting");
  const uint64_t mentions = count_at(snapshot, "mentions");
  const uint64_t todos = count_at(snapshot, "todosAttention");
  std::vector<std::string> parts;
  if (waiting > 0)
    parts.push_back(fill("{} to approve", waiting));
  if (mentions > 0)
    parts.push_back(counted(mentions, "mention", "mentions"));
  if (todos > 0)
    parts.push_back(counted(todos, "to-do", "to-dos"));
  // With waiting 2 and mentions 1 the text is "Needs you · 2 to approve, 1 mention". Mentions
  // alone give the same kind but leave waiting at 0, so build_menu adds no "Review" entry.
  if (!parts.empty())
    return {"Needs you \u00b7 " + joined(parts, ", "), waiting, kNeedsYou};

  const nlohmann::json& name = member(snapshot, "workspaceName");
  const std::string workspace = name.is_string() ? name.get<std::string>() : "Pellmora";
  const uint64_t working = count_at(snapshot, "working");
  if (working > 0)
    return {counted(working, "agent", "agents") + " working \u00b7 " + workspace, 0, kFine};
  return {"All good \u00b7 " + workspace, 0, kFine};
}

std::string tooltip(const Summary& summary) {
  return "Pellmora \u00b7 " + summary.text;
}

GatewayFlags gateway_flags(const nlohmann::json& local) {
  const nlohmann::json& status = member(local, "status");
  const nlohmann::json& connections = member(status, "connections");
  const nlohmann::json& manages = member(local, "managesService");
  return {
      connections.is_array() && !connections.empty(),
      is_true(member(status, "running")),
      is_true(member(member(local, "service"), "installed")),
      manages.is_boolean() && !manages.get<bool>(),
  };
}

} // namespace pellmora::tray
