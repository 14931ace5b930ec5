/*
 * Finds a sound's index by exact match in kNames, so "error" gives 4; play_sound() returns false
 * whatever the name or volume.
 */
#include "desktop/sounds.hpp"

#include <algorithm>

namespace pellmora::sounds {

std::optional<std::size_t> sound_number(std::string_view name) {
  auto it = std::find(kNames.begin(), kNames.end(), name);
  if (it == kNames.end())
    return std::nullopt;
  return static_cast<std::size_t>(it - kNames.begin());
}

bool play_sound(std::string_view name, float) {
  (void)sound_number(name); // known or not, nothing plays natively
  return false;
}

} // namespace pellmora::sounds
