// Where a chosen search result leads: the conversation, the agent's chat (or its settings), the
// direct message with the person, or the message inside its thread.
import type { Conversation, Message } from "../lib/live";
import { openAgent, openOrMake } from "../shell/agents";
import type { SearchTarget } from "./SearchDialog";

export interface JumpDetail {
  roomId: string;
  messageId: string;
  parentId: string | null;
}

/** A reply opens in its thread; a message with replies opens as a thread itself. */
export function jumpTarget(message: Message): JumpDetail {
  const replies = typeof message.replyCount === "number" ? message.replyCount : 0;
  return {
    roomId: message.roomId,
    messageId: message.id,
    parentId: message.parentId || (replies > 0 ? message.id : null),
  };
}

/** The viewer's one-to-one conversation with the person, when there is one. */
export function directMessageWith(
  conversations: Iterable<Conversation>,
  viewerId: string,
  personId: string,
): Conversation | undefined {
  for (const c of conversations) {
    if (c.kind !== "dm" || c.purpose) continue;
    const ids = c.memberIds ?? [];
    if (ids.length === 2 && ids.includes(personId) && ids.includes(viewerId)) return c;
  }
  return undefined;
}

/** A conversation as the server answers when making one. */
type Made = Partial<Conversation> & { id: string };

export interface ResultRoutes {
  viewerId: string;
  conversations: Iterable<Conversation>;
  agentChat(agentId: string): Conversation | undefined;
  canUseAgent(agentId: string): boolean;
  makeAgentChat(agentId: string): Promise<Made>;
  makeDm(personId: string): Promise<Made>;
  upsert(c: Made): void;
  open(conversationId: string): void;
  jump(detail: JumpDetail): void;
  openAgentSettings(agentId: string): void;
  fail(message: string): void;
}

export async function goToResult(target: SearchTarget, routes: ResultRoutes): Promise<void> {
  switch (target.type) {
    case "conversation":
      return routes.open(target.conversation.id);
    case "message":
      return routes.jump(jumpTarget(target.message));
    case "agent": {
      const id = target.member.id;
      return openAgent({
        chat: routes.agentChat(id),
        canUse: routes.canUseAgent(id),
        create: () => routes.makeAgentChat(id),
        upsert: routes.upsert,
        open: routes.open,
        openSettings: () => routes.openAgentSettings(id),
        fail: routes.fail,
      });
    }
    case "person": {
      const id = target.member.id;
      if (id === routes.viewerId) return;
      return openOrMake({
        existing: directMessageWith(routes.conversations, routes.viewerId, id),
        create: () => routes.makeDm(id),
        upsert: routes.upsert,
        open: routes.open,
        fail: routes.fail,
      });
    }
  }
}
