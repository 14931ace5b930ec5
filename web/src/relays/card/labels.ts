// Labels of permissions and webhook events as the card shows them.
const PERMISSIONS: Record<string, [string, string]> = {
  post: ["Post", "Post and edit its own messages in its rooms"],
  read: ["Read", "Read messages in its rooms, and hear of every one"],
  react: ["React", "Add reactions to messages"],
  commands: ["Commands", "Add slash commands, like /deploy"],
  people: ["People", "See people's names, to mention them"],
  "message-actions": [
    "Message actions",
    "Add menu entries that send it the message someone picks, even without Read",
  ],
};

const EVENTS: Record<string, [string, string]> = {
  dm: ["Direct messages", "Everything said in a direct message with it. Needs Post, to answer"],
  mention: ["Mentions", "Someone writes its @handle"],
  reply: ["Thread replies", "Replies in its threads: ones it started or posted in"],
  message: ["Every message", "In its rooms. Needs Read"],
  reaction: ["Reactions", "To its own messages"],
};

export const permissionLabel = (id: string) => PERMISSIONS[id]?.[0] ?? id;
export const permissionDetail = (id: string) => PERMISSIONS[id]?.[1] ?? "";
export const eventLabel = (id: string) => EVENTS[id]?.[0] ?? id;
export const eventDetail = (id: string) => EVENTS[id]?.[1] ?? "";
