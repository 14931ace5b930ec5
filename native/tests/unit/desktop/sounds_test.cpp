/*
 * Pins the number that each of the eight sound names maps to, and checks that native playing
 * returns false for known and unknown names.
 */
#include "desktop/sounds.hpp"

#include <gtest/gtest.h>

namespace pellmora::sounds {
namespace {

TEST(Sounds, TableKeepsItsOrder) {
  const char* names[] = {"message", "mention",     "agent",        "needs-you",
                         "error",   "huddle-join", "huddle-leave", "huddle-ring"};
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(sound_number(names[i]), i);
  // Spelling must match exactly; needs-you has no camel-case alias.
  EXPECT_FALSE(sound_number("needsYou").has_value());
}

TEST(Sounds, NativePlayingAlwaysDeclinesSoThePagePlays) {
  EXPECT_FALSE(play_sound("message", 0.8f));
  EXPECT_FALSE(play_sound("no-such-sound", 1.0f));
  EXPECT_FALSE(play_sound("huddle-ring", 0.0f));
}

} // namespace
} // namespace pellmora::sounds
