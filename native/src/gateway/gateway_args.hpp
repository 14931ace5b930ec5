#pragma once
// Reading a task command's own arguments from the page's JSON object. A missing required key
// or a value of the wrong JSON type ends the command with a text naming the command and key;
// absent and null both mean an optional argument is not given.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "core/text.hpp"

namespace pellmora::task_args {

inline std::string invalid(std::string_view command, std::string_view key, std::string_view why) {
  return fill("invalid args `{}` for command `{}`: {}", key, command, why);
}

// The member, or nothing when it is absent, null, or the arguments are no object.
inline const nlohmann::json* member(const nlohmann::json& args, const char* key) {
  if (!args.is_object())
    return nullptr;
  auto it = args.find(key);
  if (it == args.end() || it->is_null())
    return nullptr;
  return &*it;
}

inline result<std::optional<std::string>>
optional_string(const nlohmann::json& args, std::string_view command, const char* key) {
  const auto* value = member(args, key);
  if (!value)
    return std::optional<std::string>();
  if (!value->is_string()) {
    return fail(
        invalid(command, key, fill("invalid type: {}, expected a string", value->type_name())));
  }
  return std::optional<std::string>(value->get<std::string>());
}

inline result<std::string> required_string(const nlohmann::json& args, std::string_view command,
                                           const char* key) {
  auto value = optional_string(args, command, key);
  if (!value)
    return fail(value.error());
  if (!*value)
    return fail(invalid(command, key, "missing required key"));
  return std::move(**value);
}

inline result<bool> required_bool(const nlohmann::json& args, std::string_view command,
                                  const char* key) {
  const auto* value = member(args, key);
  if (!value)
    return fail(invalid(command, key, "missing required key"));
  if (!value->is_boolean()) {
    return fail(
        invalid(command, key, fill("invalid type: {}, expected a boolean", value->type_name())));
  }
  return value->get<bool>();
}

} // namespace pellmora::task_args
