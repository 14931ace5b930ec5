#pragma once
// The named notification sounds. There is no native player on this platform: the command
// always declines, and the page plays "/sounds/{name}.wav" itself.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace pellmora::sounds {

inline constexpr std::array<std::string_view, 8> kNames = {
    "message", "mention",     "agent",        "needs-you",
    "error",   "huddle-join", "huddle-leave", "huddle-ring"};

// The sound's number in the table, nothing for an unknown name.
std::optional<std::size_t> sound_number(std::string_view name);

// Command "play_sound" {name, volume}: always false here.
bool play_sound(std::string_view name, float volume);

} // namespace pellmora::sounds
