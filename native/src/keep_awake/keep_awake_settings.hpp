#pragma once
// Keep-awake settings: the record, its JSON forms and the file "keep-awake.json".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace pellmora::keep_awake {

// A one-off request; no `until` means until the user turns it off.
struct Once {
  std::optional<int64_t> until;

  bool operator==(const Once&) const = default;
};

// A weekly window. Times stay as the user wrote them; evaluation parses them.
struct Schedule {
  std::string id;
  std::string name;
  std::vector<uint8_t> days; // 0 = Monday .. 6 = Sunday
  std::string start;
  std::string end;
  bool enabled = true;

  bool operator==(const Schedule&) const = default;
};

struct Settings {
  std::optional<Once> once;
  std::vector<Schedule> schedules;
  bool whileAgents = false;
  bool onlyOnPower = true;
  bool keepDisplay = false;

  bool operator==(const Settings&) const = default;
};

// Strict reading, the same rules for both sources: object or array form, exact JSON
// types, unknown keys skipped, required members checked. Text must hold exactly one
// JSON value (no byte-order mark, nothing but white space after it) and, unlike a
// parsed value, can repeat a key, which is refused.
result<Settings> settings_from_text(std::string_view text);
result<Settings> settings_from_json(const nlohmann::json& value);

// The file's text: declared member order, two-space indentation, no final line break.
std::string write_settings(const Settings& settings);

// The settings as a generic map (sorted keys), as published in the keep-awake state.
nlohmann::json settings_json(const Settings& settings);

// "keep-awake.json" in the application's configuration folder, if there is one.
std::optional<std::filesystem::path> saved_at();

// Writes the file whole (temporary file in the same folder, fsync, rename), so a crash
// mid-write keeps the previous file. No path means nothing to write: success.
// Fails with "Couldn't save the keep-awake settings: {}".
result<> save(const std::optional<std::filesystem::path>& path, const Settings& settings);

} // namespace pellmora::keep_awake
