// What emoji add: the workspace's custom emoji kept current, and the emoji list fetched in
// idle time so the picker's first open has it at hand.
import type { Area } from "../app/plug";
import { useSession } from "../lib/accounts/session";
import { loadEmoji } from "./data";
import { CustomEmojiSync } from "./hooks";

function CustomEmojiHost() {
  const { api } = useSession();
  return api ? <CustomEmojiSync api={api} /> : null;
}

export const emojiArea: Area = {
  name: "emoji",
  hosts: [CustomEmojiHost],
  preload: [loadEmoji],
};
