// Overview texts used by both the form and the read-only view.
export const PURPOSE_HINT = "One or two words, shown next to it in lists.";
export const INSTRUCTIONS_HINT =
  "It reads these at the start of every run. Plain language works best.";
export const DETAILED_TEXT =
  "Off, it answers like a message: the answer first, no play-by-play of what it did, and as long as the question needs. On, it also explains what it looked at, what it did and why. Anyone can still ask it to be brief or detailed.";
export const STARTERS_HINT = "One click to ask, in an empty private chat with it. Up to 4.";
