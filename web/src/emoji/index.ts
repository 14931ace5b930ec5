// Emoji: the list and its search, use ranking and tone, the glyph, the picker, and the
// workspace's custom emoji with their style sheet and the dialog that adds one.
export type { EmojiEntry, EmojiGroup } from "./types";
export { loadEmoji, loadedEmoji, lookupEmoji, subscribeEmojiList } from "./data";
export { customEntries, customCodeName, displayCode, isCustomCode, isCustomName } from "./codes";
export { searchEmoji, SEARCH_LIMIT } from "./search";
export { baseEmoji, mostUsed, quickReactions, recordUse, DEFAULT_QUICK_REACTIONS } from "./usage";
export { applyTone, readTone, writeTone, TONE_CHOICES, type SkinTone } from "./tone";
export {
  customEmojiSnapshot,
  joinCustomEmojiPoller,
  receiveEmojiUpdated,
  replaceCustomEmoji,
  subscribeCustomEmoji,
} from "./customStore";
export { STYLE_ELEMENT_ID } from "./styleSheet";
export {
  CustomEmojiSync,
  useCustomEmoji,
  useCustomEmojiSync,
  useCustomEntries,
  useEmojiList,
} from "./hooks";
export { EmojiGlyph, type EmojiGlyphProps } from "./Glyph";
export { EmojiPicker, ADD_EMOJI_TITLE, type EmojiPickerProps } from "./EmojiPicker";
export { AddEmojiDialog, type AddEmojiDialogProps } from "./AddEmojiDialog";
export { NO_FILE_STORAGE } from "./addEmoji";
export type { CustomEmoji } from "../lib/api/customEmoji";
