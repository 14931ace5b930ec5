// What emoji add: the workspace's custom emoji kept current.
import type { Area } from "../app/plug";
import { useSession } from "../lib/accounts/session";
import { CustomEmojiSync } from "./hooks";

function CustomEmojiHost() {
  const { api } = useSession();
  return api ? <CustomEmojiSync api={api} /> : null;
}

export const emojiArea: Area = {
  name: "emoji",
  hosts: [CustomEmojiHost],
};
