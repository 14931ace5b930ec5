// The workspace's custom emoji over the main client: the list and adding one, with the answers
// checked so a malformed record never reaches the style sheet or the picker.
import type { Api } from "./client";

export interface CustomEmoji {
  name: string;
  url: string;
  [key: string]: unknown;
}

/** The two operations this module needs from the main client. */
export type CustomEmojiApi = Pick<Api, "customEmoji" | "addCustomEmoji">;

function isCustomEmoji(value: unknown): value is CustomEmoji {
  if (!value || typeof value !== "object" || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  return typeof record.name === "string" && !!record.name && typeof record.url === "string";
}

/** The records of a list answer that carry a name and an address; anything else is dropped. */
export function parseCustomEmojiList(value: unknown): CustomEmoji[] {
  return Array.isArray(value) ? value.filter(isCustomEmoji) : [];
}

/** The workspace's custom emoji. */
export async function fetchCustomEmoji(api: CustomEmojiApi): Promise<CustomEmoji[]> {
  return parseCustomEmojiList(await api.customEmoji<unknown>());
}

/** Adds one (a multipart form with `name` and `file`); answers the new emoji, or null when the answer has none. */
export async function postCustomEmoji(
  api: CustomEmojiApi,
  name: string,
  file: Blob,
  fileName: string,
): Promise<CustomEmoji | null> {
  const added = await api.addCustomEmoji<unknown>(name, file, fileName);
  return isCustomEmoji(added) ? added : null;
}
