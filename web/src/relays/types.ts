// What the relays client sends and answers, and the fixed tables of permissions and event kinds.

/** What a relay may do, in the order they are offered. */
export type RelayPermission = "post" | "read" | "react" | "commands" | "people" | "message-actions";

/** What a relay's webhook may hear, in the order they are offered. */
export type RelayEvent = "dm" | "mention" | "reply" | "message" | "reaction";

export interface RelayRoom {
  id: string;
  name: string;
}

export interface RelayWebhook {
  id: string;
  name: string;
  roomId: string;
  /** The last characters of its address. */
  hint: string;
  lastUsedAt: string | null;
}

export interface RelayCommand {
  name: string;
  description: string;
  usage: string;
}

export interface RelayMessageAction {
  id: string;
  label: string;
}

/** A relay as the workspace manages it. */
export interface Relay {
  id: string;
  name: string;
  handle: string;
  /** "custom", "github", or a feed service. */
  kind: string;
  description: string;
  disabled: boolean;
  /** Member id of whoever made it. */
  createdBy: string | null;
  /** Set for a relay installed from another workspace. */
  source: { workspaceName: string; wants: RelayPermission[] } | null;
  rooms: RelayRoom[];
  permissions: RelayPermission[];
  lastUsedAt: string | null;
  token: { hint: string; createdAt: string } | null;
  webhooks: RelayWebhook[];
  eventUrl: string | null;
  events: RelayEvent[];
  /** Whether a signing secret exists. */
  signing: boolean;
  commands: RelayCommand[];
  messageActions: RelayMessageAction[];
  distributable: boolean;
  installUrl: string | null;
  /** How many other workspaces installed it. */
  installs: number;
}

/** A secret the server shows once, right after it made it. */
export interface IssuedSecret {
  botId: string;
  kind: "token" | "webhook" | "signing";
  /** The token, the webhook address, or the signing secret. */
  secret: string;
}

/** An answer that carries a relay and, sometimes, a secret made with it. */
export interface RelayWithSecret {
  bot: Relay;
  secret: string | null;
}

export interface InstallPreview {
  name: string;
  handle: string;
  description: string;
  fromWorkspace: string;
  permissions: RelayPermission[];
  commands: RelayCommand[];
  messageActions: RelayMessageAction[];
  /** The host its webhook lives on, when it has one. */
  eventHost: string | null;
  events: RelayEvent[];
}

export type ActivityAction = "post" | "edit" | "refused" | "react" | "event" | "command" | "action";
export type ActivityVia = "token" | "webhook" | "server";

export interface RelayActivity {
  id: string;
  action: ActivityAction;
  detail: string;
  roomId: string | null;
  via: ActivityVia;
  at: string;
}

export interface NewRelay {
  name: string;
  description: string;
  /** Sent only where relays have permissions. */
  permissions?: RelayPermission[];
}

/** The one change `update` makes at a time. */
export type RelayUpdate =
  { disabled: boolean } | { permissions: RelayPermission[] } | { distributable: boolean };

export interface PermissionInfo {
  id: RelayPermission;
  label: string;
  detail: string;
  /** The feature the permission needs, when not every server has it. */
  feature?: string;
}

export const PERMISSIONS: readonly PermissionInfo[] = [
  { id: "post", label: "Post", detail: "Post and edit its own messages in its rooms" },
  { id: "read", label: "Read", detail: "Read messages in its rooms, and hear of every one" },
  { id: "react", label: "React", detail: "Add reactions to messages" },
  { id: "commands", label: "Commands", detail: "Add slash commands, like /deploy" },
  { id: "people", label: "People", detail: "See people's names, to mention them" },
  {
    id: "message-actions",
    label: "Message actions",
    detail: "Add menu entries that send it the message someone picks, even without Read",
    feature: "message-actions",
  },
];

export interface EventInfo {
  id: RelayEvent;
  label: string;
  detail: string;
  /** The permission it needs to be heard. */
  needs?: RelayPermission;
  feature?: string;
}

export const EVENT_KINDS: readonly EventInfo[] = [
  {
    id: "dm",
    label: "Direct messages",
    detail: "Everything said in a direct message with it. Needs Post, to answer",
    needs: "post",
    feature: "relay-dms",
  },
  { id: "mention", label: "Mentions", detail: "Someone writes its @handle" },
  {
    id: "reply",
    label: "Thread replies",
    detail: "Replies in its threads: ones it started or posted in",
    feature: "relay-dms",
  },
  { id: "message", label: "Every message", detail: "In its rooms. Needs Read", needs: "read" },
  { id: "reaction", label: "Reactions", detail: "To its own messages" },
];

export const ACTIVITY_LABELS: Readonly<Record<ActivityAction, string>> = {
  post: "Posted",
  edit: "Edited a message",
  refused: "Refused",
  react: "Reacted",
  event: "Heard",
  command: "Answered",
  action: "Handled a click",
};

export const VIA_LABELS: Readonly<Record<ActivityVia, string>> = {
  token: "relay API",
  webhook: "webhook",
  server: "Pellmora",
};
