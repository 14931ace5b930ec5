// Who may share a file outside its conversation.
import type { Member } from "../../lib/live";
import type { FileRecord } from "../../messages";

/** What deciding who may share a file needs to know. */
export interface ShareContext {
  /** The file's conversation, when the viewer knows it. */
  conversation?: { kind?: string; private?: boolean } | null;
  meId?: string;
  /** Whether the viewer owns this agent. */
  ownsAgent(memberId: string): boolean;
}

/**
 * Whether the viewer may share a file outside its conversation: the server's word when it
 * gives one; else anyone, for a public room; else only its uploader, or the owner of the agent
 * that made it.
 */
export function canShareFile(file: FileRecord, ctx: ShareContext): boolean {
  if (typeof file.canShare === "boolean") return file.canShare;
  const c = ctx.conversation;
  if (c?.kind === "room" && !c.private) return true;
  const by = typeof file.uploadedBy === "string" ? file.uploadedBy : null;
  if (!by || !ctx.meId) return false;
  return by === ctx.meId || ctx.ownsAgent(by);
}

/** "Does the viewer own this agent?", asked of the workspace's members. */
export function agentOwnedBy(
  members: ReadonlyMap<string, Member>,
  meId: string | undefined,
): (memberId: string) => boolean {
  return (memberId) => {
    const m = members.get(memberId);
    return m?.kind === "agent" && !!meId && m.agent?.ownerMemberId === meId;
  };
}
