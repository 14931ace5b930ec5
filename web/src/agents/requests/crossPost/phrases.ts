// The texts of cross-posts: an agent asks to post something in another conversation on its
// requester's behalf.

export interface CrossPost {
  id: string;
  agentId: string;
  requesterId: string;
  status: "pending_confirm" | "posted" | "cancelled" | "expired" | "failed" | (string & {});
  /** "file", "forward", or a message. */
  kind: string;
  what: string;
  targetLabel: string;
  preview: string;
  /** A sentence on who will see it. */
  audience: string;
  /** Posting adds the agent to the target. */
  bringIn: boolean;
  reason: string;
  targetRoomId: string;
  postedMessageId: string;
  postedParentId: string | null;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

export function crossPostOf(value: unknown): CrossPost {
  const r = (value && typeof value === "object" ? value : {}) as Record<string, unknown>;
  return {
    id: str(r.id),
    agentId: str(r.agentId),
    requesterId: str(r.requesterId),
    status: str(r.status),
    kind: str(r.kind),
    what: str(r.what),
    targetLabel: str(r.targetLabel),
    preview: str(r.preview),
    audience: str(r.audience),
    bringIn: r.bringIn === true,
    reason: str(r.reason),
    targetRoomId: str(r.targetRoomId),
    postedMessageId: str(r.postedMessageId),
    postedParentId: str(r.postedParentId) || null,
  };
}

export function crossPostIcon(kind: string): "file" | "forward" | "send-horizontal" {
  return kind === "file" ? "file" : kind === "forward" ? "forward" : "send-horizontal";
}

export function confirmHead(post: CrossPost, agent: string): string {
  return `Post ${post.what} in ${post.targetLabel} as ${agent}?`;
}

/** The audience sentence, and what posting does to the target's members. */
export function confirmAudience(post: CrossPost, agent: string): string {
  const bringIn = post.bringIn ? ` Posting brings ${agent} in, seeing messages from now on.` : "";
  return `${post.audience}${bringIn}`.trim();
}

/** The line of a cross-post that isn't the viewer's to confirm. */
export function crossPostLine(post: CrossPost, requesterFirst: string): string {
  const { what, targetLabel } = post;
  switch (post.status) {
    case "pending_confirm":
      return `Waiting for ${requesterFirst} to post ${what} in ${targetLabel}`;
    case "posted":
      return `Posted ${what} in ${targetLabel}`;
    case "cancelled":
      return `Not posted: ${what} stays here`;
    case "expired":
      return "Not posted: nobody answered in a day";
    case "failed":
      return `Couldn't post ${what}${post.reason ? `: ${post.reason}` : ""}`;
    default:
      return `Waiting to post ${what} in ${targetLabel}`;
  }
}
