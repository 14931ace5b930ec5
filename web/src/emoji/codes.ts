import type { CustomEmoji } from "../lib/api/customEmoji";
import type { EmojiEntry } from "./types";

const CUSTOM_NAME = /^[a-z0-9_-]{2,32}$/;
const CUSTOM_CODE = /^:([a-z0-9_-]{2,32}):$/;

/** Whether a name may be a custom emoji's: 2 to 32 lower-case letters, digits, "_" or "-". */
export function isCustomName(name: string): boolean {
  return CUSTOM_NAME.test(name);
}

/** Whether the text is a custom emoji code, ":name:". */
export function isCustomCode(text: string): boolean {
  return CUSTOM_CODE.test(text);
}

/** The name inside a custom code, or null when the text is not one. */
export function customCodeName(text: string): string | null {
  return CUSTOM_CODE.exec(text)?.[1] ?? null;
}

/** The code an entry is written as: ":first short code:", else its name. */
export function displayCode(entry: EmojiEntry): string {
  const first = entry.shortcodes[0];
  return first ? `:${first}:` : entry.name;
}

/** Custom emoji as list entries (group "custom"). */
export function customEntries(list: readonly CustomEmoji[]): EmojiEntry[] {
  return list.map((custom) => ({
    emoji: `:${custom.name}:`,
    name: custom.name,
    shortcodes: [custom.name],
    keywords: [],
    group: "custom",
    url: custom.url,
  }));
}
