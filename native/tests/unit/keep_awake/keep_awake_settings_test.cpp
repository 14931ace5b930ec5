/*
 * Pins down how keep-awake settings are read, written and stored. Reading goes through a text form
 * and a parsed-JSON form that share rules and error messages; writing gives an indented text in
 * declared order, while the JSON value has sorted keys. Saving replaces the whole file at a path
 * derived from the environment. Round trips tie the two directions together, so a change to the
 * written form must stay readable. The expected strings are exact, which makes message wording and
 * line layout part of what is tested.
 */
#include "keep_awake/keep_awake_settings.hpp"

#include <gtest/gtest.h>

#include "tests/unit/keep_awake/keep_awake_test_support.hpp"

namespace pellmora::keep_awake {
namespace {

using pellmora::testing::read_text;
using pellmora::testing::ScopedEnv;
using pellmora::testing::TempDir;
using pellmora::testing::write_text;

// Starts from the default record and applies the change, so an expected value names only what
// differs from the defaults.
Settings with(auto change) {
  Settings s;
  change(s);
  return s;
}

// The default for enabled matches what reading gives when a schedule leaves that member out. The
// name has no such default here and is passed as "" where the text omits it.
Schedule schedule(std::string id, std::string name, std::vector<uint8_t> days, std::string start,
                  std::string end, bool enabled = true) {
  return Schedule{std::move(id),    std::move(name), std::move(days),
                  std::move(start), std::move(end),  enabled};
}

// Rows that leave the message empty are mostly malformed JSON, where only the rejection matters
// and the wording is left open.
struct ReadCase {
  const char* label;
  std::string text;
  std::optional<Settings> settings; // expected record, or nothing when rejected
  std::string error = {};           // expected message when rejected; empty: any message
};

TEST(KeepAwakeSettings, ReadsTextStrictly) {
  const Settings defaults;
  // Members of the settings object are optional, while a schedule must have id, days, start and
  // end. When several are missing, the first in declared order is named, whatever order the text
  // uses. Unknown keys are skipped at every level, but a repeated known key is an error. Each
  // record may also be written as an array of its members in declared order.
  const ReadCase cases[] = {
      {"empty object", "{}", defaults},
      {"white space around", " \n\t{}\r\n ", defaults},
      {"null", "null", std::nullopt, "invalid type: null, expected struct Settings"},
      {"byte-order mark", "\xEF\xBB\xBF{}", std::nullopt},
      {"text after the value", "{} x", std::nullopt},
      {"second value", "{}{}", std::nullopt},
      {"empty text", "", std::nullopt},
      {"comment", "/* c */ {}", std::nullopt},
      {"trailing comma", R"({"whileAgents": true,})", std::nullopt},
      {"not UTF-8", "{\"x\": \"\xFF\"}", std::nullopt},
      {"every member",
       R"({"once": {"until": 1700000000000}, "schedules": [{"id": "a", "name": "Nights",
          "days": [0, 4], "start": "22:00", "end": "06:00", "enabled": false}],
          "whileAgents": true, "onlyOnPower": false, "keepDisplay": true})",
       with([](Settings& s) {
         // All five members differ from their defaults here, so a member that was silently skipped
         // would show up as a mismatch.
         s.once = Once{1700000000000};
         s.schedules = {schedule("a", "Nights", {0, 4}, "22:00", "06:00", false)};
         s.whileAgents = true;
         s.onlyOnPower = false;
         s.keepDisplay = true;
       })},
      {"schedule defaults", R"({"schedules": [{"id": "a", "days": [], "start": "x", "end": ""}]})",
       with([](Settings& s) { s.schedules = {schedule("a", "", {}, "x", "")}; })},
      {"day 9 and odd times load unchanged",
       R"({"schedules": [{"id": "a", "days": [9, 255], "start": "7:5", "end": "nope"}]})",
       with([](Settings& s) {
         // Reading checks only that a day fits in 8 bits, so 255 passes and 256 fails. Neither the
         // weekday range nor the readability of the times is checked at this stage; the set
         // command does that before it accepts new settings.
         s.schedules = {schedule("a", "", {9, 255}, "7:5", "nope")};
       })},
      {"missing id", R"({"schedules": [{"days": [1], "start": "1:00", "end": "2:00"}]})",
       std::nullopt, "missing field `id`"},
      {"missing days", R"({"schedules": [{"id": "a", "start": "1:00", "end": "2:00"}]})",
       std::nullopt, "missing field `days`"},
      {"missing start", R"({"schedules": [{"id": "a", "days": [1], "end": "2:00"}]})", std::nullopt,
       "missing field `start`"},
      {"missing end", R"({"schedules": [{"id": "a", "days": [1], "start": "2:00"}]})", std::nullopt,
       "missing field `end`"},
      {"first missing in declared order", R"({"schedules": [{"end": "1:00"}]})", std::nullopt,
       "missing field `id`"},
      {"unknown keys at every level",
       R"({"extra": {"deep": [1, {"x": null}]}, "once": {"note": 1},
          "schedules": [{"id": "a", "colour": "red", "days": [1], "start": "1:00", "end": "2:00"}]})",
       with([](Settings& s) {
         // The unknown "note" is dropped, which leaves an empty object. That still counts as a
         // request without an end, unlike null or an absent member, which mean no request.
         s.once = Once{};
         s.schedules = {schedule("a", "", {1}, "1:00", "2:00")};
       })},
      {"keys match letter case exactly", R"({"while_agents": true, "OnlyOnPower": false})",
       defaults},
      {"schedule id in other capitals",
       R"({"schedules": [{"ID": "a", "days": [1], "start": "1:00", "end": "2:00"}]})", std::nullopt,
       "missing field `id`"},
      {"duplicate member", R"({"whileAgents": true, "whileAgents": false})", std::nullopt,
       "duplicate field `whileAgents`"},
      {"duplicate schedule member",
       R"({"schedules": [{"id": "a", "id": "b", "days": [1], "start": "1:00", "end": "2:00"}]})",
       std::nullopt, "duplicate field `id`"},
      {"once null", R"({"once": null})", defaults},
      {"once empty object: until turned off", R"({"once": {}})",
       with([](Settings& s) { s.once = Once{}; })},
      {"once until null", R"({"once": {"until": null}})",
       with([](Settings& s) { s.once = Once{}; })},
      {"until at the signed 64-bit edge", R"({"once": {"until": -9223372036854775808}})",
       with([](Settings& s) { s.once = Once{INT64_MIN}; })},
      {"until with a fraction", R"({"once": {"until": 1.5}})", std::nullopt,
       "invalid type: floating point `1.5`, expected i64"},
      {"until with an exponent", R"({"once": {"until": 1e3}})", std::nullopt},
      {"until as text", R"({"once": {"until": "5"}})", std::nullopt,
       R"(invalid type: string "5", expected i64)"},
      {"until beyond 64 bits", R"({"once": {"until": 9223372036854775808}})", std::nullopt,
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"once of the wrong type", R"({"once": true})", std::nullopt,
       "invalid type: boolean `true`, expected struct Once"},
      {"day 256", R"({"schedules": [{"id": "a", "days": [256], "start": "1:00", "end": "2:00"}]})",
       std::nullopt, "invalid value: integer `256`, expected u8"},
      {"day -1", R"({"schedules": [{"id": "a", "days": [-1], "start": "1:00", "end": "2:00"}]})",
       std::nullopt, "invalid value: integer `-1`, expected u8"},
      {"day 1.0", R"({"schedules": [{"id": "a", "days": [1.0], "start": "1:00", "end": "2:00"}]})",
       std::nullopt, "invalid type: floating point `1.0`, expected u8"},
      {"switch as text", R"({"whileAgents": "yes"})", std::nullopt,
       R"(invalid type: string "yes", expected a boolean)"},
      {"switch null", R"({"keepDisplay": null})", std::nullopt,
       "invalid type: null, expected a boolean"},
      {"schedules as object", R"({"schedules": {}})", std::nullopt,
       "invalid type: map, expected a sequence"},
      {"schedule as number", R"({"schedules": [5]})", std::nullopt,
       "invalid type: integer `5`, expected struct Schedule"},
      {"id as number", R"({"schedules": [{"id": 5, "days": [1], "start": "1:00", "end": "2:00"}]})",
       std::nullopt, "invalid type: integer `5`, expected a string"},
      {"array form", "[null, [], true, true, false]", with([](Settings& s) {
         // The positions are once, schedules, whileAgents, onlyOnPower, keepDisplay. A settings
         // array may stop early, and the remaining members take their defaults, but a sixth
         // element is an error. The nested records are stricter: a schedule array may omit only
         // its trailing optional part, and a once array needs exactly one element.
         s.whileAgents = true;
         s.onlyOnPower = true;
         s.keepDisplay = false;
       })},
      {"short array form takes defaults", "[{\"until\": 3}]",
       with([](Settings& s) { s.once = Once{3}; })},
      {"empty array form", "[]", defaults},
      {"array form of six", "[null, [], true, true, false, 1]", std::nullopt,
       "invalid length 6, expected fewer elements in array"},
      {"schedule array form", R"({"schedules": [["a", "n", [1], "8:00", "9:00"]]})",
       with([](Settings& s) { s.schedules = {schedule("a", "n", {1}, "8:00", "9:00")}; })},
      {"schedule array without its end", R"({"schedules": [["a", "n", [1], "8:00"]]})",
       std::nullopt, "invalid length 4, expected struct Schedule with 6 elements"},
      {"schedule array too long", R"({"schedules": [["a", "n", [1], "8:00", "9:00", true, 0]]})",
       std::nullopt, "invalid length 7, expected fewer elements in array"},
      {"once array form", R"({"once": [7]})", with([](Settings& s) { s.once = Once{7}; })},
      {"once array empty", R"({"once": []})", std::nullopt,
       "invalid length 0, expected struct Once with 1 element"},
      {"once array too long", R"({"once": [1, 2]})", std::nullopt,
       "invalid length 2, expected fewer elements in array"},
      {"a bad schedule rejects everything",
       R"({"whileAgents": true, "schedules": [{"id": "ok", "days": [1], "start": "1:00", "end": "2:00"}, {"id": "bad"}]})",
       std::nullopt, "missing field `days`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto read = settings_from_text(c.text);
    // The presence of an expected record picks the branch. The ASSERT lines come first because the
    // value may be read only on success and the error only on failure; a failed one also ends the
    // test, so later rows don't run.
    if (c.settings) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(*read, *c.settings);
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_FALSE(read.error().empty());
      if (!c.error.empty()) {
        EXPECT_EQ(read.error(), c.error);
      }
    }
  }
}

// A parsed object holds one value per key, so repeated keys are already gone here and that rule
// can be tested only on text. The remaining rules and messages are expected to match the text
// reader.
TEST(KeepAwakeSettings, ReadsParsedJsonWithTheSameRules) {
  auto full = settings_from_json(nlohmann::json::parse(
      R"({"schedules": [{"id": "a", "days": [6], "start": "1:00", "end": "2:00", "x": 1}],
          "whileAgents": true})"));
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(full->schedules, (std::vector{schedule("a", "", {6}, "1:00", "2:00")}));
  EXPECT_TRUE(full->whileAgents);
  // The member is absent from the input, and its default is true, unlike the other two switches.
  EXPECT_TRUE(full->onlyOnPower);

  auto array = settings_from_json(nlohmann::json::parse("[{}, [], false, false, true]"));
  ASSERT_TRUE(array.has_value()) << array.error();
  // An empty object in the first position gives a request without an end, just as it does under
  // the "once" key.
  EXPECT_EQ(array->once, Once{});
  EXPECT_FALSE(array->onlyOnPower);
  EXPECT_TRUE(array->keepDisplay);

  EXPECT_EQ(settings_from_json(nlohmann::json::parse(R"({"once": {"until": 2.5}})")).error(),
            "invalid type: floating point `2.5`, expected i64");
  EXPECT_EQ(settings_from_json(nullptr).error(), "invalid type: null, expected struct Settings");
  // JSON text has no way to express a byte array, so this kind of value has to be built directly.
  EXPECT_EQ(settings_from_json(nlohmann::json::binary({1, 2})).error(),
            "invalid type: byte array, expected struct Settings");
  EXPECT_EQ(settings_from_json(nlohmann::json::parse(R"({"schedules": [{}]})")).error(),
            "missing field `id`");
}

TEST(KeepAwakeSettings, WritesTheDefaultsAsSevenLines) {
  // The text ends at the closing brace with no newline after it, and an empty list stays on one
  // line as [].
  EXPECT_EQ(write_settings(Settings{}), "{\n"
                                        "  \"once\": null,\n"
                                        "  \"schedules\": [],\n"
                                        "  \"whileAgents\": false,\n"
                                        "  \"onlyOnPower\": true,\n"
                                        "  \"keepDisplay\": false\n"
                                        "}");
}

TEST(KeepAwakeSettings, WritesNestedRecordsInDeclaredOrder) {
  Settings s;
  s.once = Once{1700000000000};
  s.schedules = {schedule("a\"b", "Caf\xC3\xA9 \\ \t\x01", {0, 4}, "22:00", "6:0"),
                 schedule("z", "", {}, "", "", false)};
  s.whileAgents = true;
  EXPECT_EQ(write_settings(s), "{\n"
                               "  \"once\": {\n"
                               "    \"until\": 1700000000000\n"
                               "  },\n"
                               "  \"schedules\": [\n"
                               "    {\n"
                               "      \"id\": \"a\\\"b\",\n"
                               "      \"name\": \"Caf\xC3\xA9 \\\\ \\t\\u0001\",\n"
                               "      \"days\": [\n"
                               "        0,\n"
                               "        4\n"
                               "      ],\n"
                               "      \"start\": \"22:00\",\n"
                               "      \"end\": \"6:0\",\n"
                               "      \"enabled\": true\n"
                               "    },\n"
                               "    {\n"
                               "      \"id\": \"z\",\n"
                               "      \"name\": \"\",\n"
                               "      \"days\": [],\n"
                               "      \"start\": \"\",\n"
                               "      \"end\": \"\",\n"
                               "      \"enabled\": false\n"
                               "    }\n"
                               "  ],\n"
                               "  \"whileAgents\": true,\n"
                               "  \"onlyOnPower\": true,\n"
                               "  \"keepDisplay\": false\n"
                               "}");

  // A request without an end must be written as an object holding null. Written as plain null it
  // would read back as no request, and the computer would no longer be kept awake after a restart.
  Settings until_off;
  until_off.once = Once{};
  EXPECT_NE(write_settings(until_off).find("  \"once\": {\n    \"until\": null\n  },\n"),
            std::string::npos);

  // Writing and reading back must give an equal record for the defaults, the escaped text and the
  // endless request alike.
  for (const Settings& record : {Settings{}, s, until_off}) {
    auto back = settings_from_text(write_settings(record));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, record);
  }
}

// The order differs from that of the saved file: here "keepDisplay" comes first because keys are
// sorted by name, while the file begins with "once". The stored "7:5" is not normalised in either
// form.
TEST(KeepAwakeSettings, JsonValueHasSortedKeysAndEveryScheduleMember) {
  Settings s;
  s.schedules = {schedule("a", "", {1}, "7:5", "8:00")};
  EXPECT_EQ(
      settings_json(s).dump(),
      R"({"keepDisplay":false,"once":null,"onlyOnPower":true,"schedules":[{"days":[1],)"
      R"("enabled":true,"end":"8:00","id":"a","name":"","start":"7:5"}],"whileAgents":false})");
  s.once = Once{};
  EXPECT_EQ(settings_json(s)["once"].dump(), R"({"until":null})");
}

TEST(KeepAwakeSettings, SavesWholeFileIntoNewFolders) {
  TempDir dir;
  // Neither "a" nor "b" exists yet, so saving has to create the whole chain of folders first.
  const auto path = dir.path() / "a" / "b" / "keep-awake.json";
  Settings s;
  s.whileAgents = true;
  ASSERT_TRUE(save(path, s).has_value());
  EXPECT_EQ(read_text(path), write_settings(s));

  // At 5000 bytes the old content is longer than the new text, so writing over it in place without
  // truncating would leave some of the x characters at the end.
  write_text(path, std::string(5000, 'x')); // a longer old file leaves no tail behind
  ASSERT_TRUE(save(path, Settings{}).has_value());
  EXPECT_EQ(read_text(path), write_settings(Settings{}));

  // Only the file itself remains: the temporary file was renamed over it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
    (void)e;
    ++entries;
  }
  // A leftover temporary file beside the target would make this 2.
  EXPECT_EQ(entries, 1);
}

TEST(KeepAwakeSettings, SaveFailureNamesTheSystemError) {
  TempDir dir;
  // A regular file stands where a folder is needed, so the system reports ENOTDIR, number 20 on
  // Linux, and the message must carry both its text and its number.
  write_text(dir.path() / "file", "not a folder");
  auto saved = save(dir.path() / "file" / "keep-awake.json", Settings{});
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Couldn't save the keep-awake settings: Not a directory (os error 20)");
}

TEST(KeepAwakeSettings, SavedAtFollowsTheConfigurationFolder) {
  TempDir dir;
  {
    // The inner scope ends this override before the next one begins, so the two cases don't mix.
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    EXPECT_EQ(saved_at(), dir.path() / "app.pellmora.desktop" / "keep-awake.json");
  }
  // Both variables have to be cleared: the configuration folder is looked up through either of
  // them, and only without both is there no path at all.
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  EXPECT_EQ(saved_at(), std::nullopt);
  EXPECT_TRUE(save(saved_at(), Settings{}).has_value()); // nowhere to write: success
}

} // namespace
} // namespace pellmora::keep_awake
