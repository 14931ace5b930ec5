export type EmojiGroup =
  | "people"
  | "nature"
  | "food"
  | "travel"
  | "activities"
  | "objects"
  | "symbols"
  | "flags"
  | "custom";

export interface EmojiEntry {
  /** The character sequence, or ":name:" for a custom emoji. */
  emoji: string;
  name: string;
  shortcodes: readonly string[];
  keywords: readonly string[];
  group: EmojiGroup;
  /** Exactly five variants, light to dark, when the emoji has skin tones. */
  skins?: readonly string[];
  /** Custom emoji only. */
  url?: string;
}
