// Who pinned a message and when; messages pinned by seed data fall back to their author.
import type { MessageRec, State } from "./state.ts";

const byState = new WeakMap<State, Map<string, { by: string | null; at: string }>>();

function pinsOf(state: State) {
  let pins = byState.get(state);
  if (!pins) {
    pins = new Map();
    byState.set(state, pins);
  }
  return pins;
}

export function recordPin(state: State, messageId: string, memberId: string, pinned: boolean) {
  if (pinned) pinsOf(state).set(messageId, { by: memberId, at: new Date().toISOString() });
  else pinsOf(state).delete(messageId);
}

/** A pin entry: {messageId, message, pinnedBy, pinnedAt}. */
export function pinEntry(state: State, m: MessageRec) {
  const pin = pinsOf(state).get(m.id);
  return {
    messageId: m.id,
    message: m,
    pinnedBy: pin?.by ?? m.authorMemberId,
    pinnedAt: pin?.at ?? m.createdAt,
  };
}
