// The try-it panel's pure parts: its choices, the ask it sends and how an answer reads.
import { firstName, type Conversation, type Member } from "../../../lib/live";
import type { Preview, PreviewAsk } from "../client";
import { NEW_PLAN, planFields, type Place, type Plan } from "../plan";

export const MESSAGE_MAX = 4000;
export const BLANK_MESSAGE = "Write a message to try it with.";
export const A_COLLEAGUE = "A colleague";
export const WOULD_STEP_IN = "A message like this would set it off right now.";
export const HELD_BACK = "The answer check held its reply back: this is what it would say instead.";

export interface Choice {
  value: string;
  label: string;
}

/** "A colleague" first, then every other person by name; a choice's value is the member id. */
export function askerChoices(people: readonly Member[], viewerId: string | undefined): Choice[] {
  const others = people
    .filter((p) => p.id !== viewerId)
    .map((p) => ({ value: p.id, label: p.displayName || p.handle || "Someone" }))
    .sort((a, b) => a.label.localeCompare(b.label));
  return [{ value: "", label: A_COLLEAGUE }, ...others];
}

/**
 * "No conversation", then the rooms as "#{name}" and the direct messages by their title,
 * sorted by label. Notes to self, relays and agent chats are places it never replies in.
 */
export function conversationChoices(
  conversations: Iterable<Conversation>,
  titleOf: (c: Conversation) => string,
): Choice[] {
  const shown: Choice[] = [];
  for (const c of conversations) {
    if (c.archivedAt) continue;
    if (c.kind === "room") shown.push({ value: c.id, label: `#${c.name ?? ""}` });
    else if (c.kind === "dm" && !c.purpose) shown.push({ value: c.id, label: titleOf(c) });
  }
  shown.sort((a, b) => a.label.localeCompare(b.label));
  return [{ value: "", label: "No conversation" }, ...shown];
}

export interface TryFields {
  message: string;
  place: Place;
  /** "" for no conversation. */
  roomId: string;
  /** The chosen person's first name, or "A colleague". */
  asker: string;
}

/** What it runs as: the stand-in itself, or a computer and a plan while setting one up. */
export interface TryTarget {
  agentId?: string;
  gatewayId?: string;
  plan?: Plan;
}

export const canTry = (target: TryTarget) => !!(target.agentId || target.gatewayId);

/** The asker a person's id stands for. */
export function askerName(members: ReadonlyMap<string, Member>, id: string): string {
  const person = id ? members.get(id) : undefined;
  return person ? firstName(person.displayName) : A_COLLEAGUE;
}

/** The preview's body, or what stops it. */
export function previewAsk(
  fields: TryFields,
  target: TryTarget,
): { ask: PreviewAsk; problem?: never } | { ask?: never; problem: string } {
  const body = fields.message.trim();
  if (!body) return { problem: BLANK_MESSAGE };
  const common = {
    body,
    place: fields.place,
    roomId: fields.roomId || null,
    asker: fields.asker || A_COLLEAGUE,
  };
  if (target.agentId) return { ask: { ...common, agentId: target.agentId } };
  return {
    ask: { ...common, gatewayId: target.gatewayId, plan: planFields(target.plan ?? NEW_PLAN) },
  };
}

export interface ResultView {
  /** Why it wouldn't step in (a warning), or that it would. */
  stance: { warning: boolean; text: string };
  error: string | null;
  /** What it would post: its reply, else the away note. */
  said: { heading: string; kind: "reply" | "away_note"; body: string } | null;
  /** The list under the message. */
  notes: string[];
}

export function resultView(preview: Preview): ResultView {
  const reasons = preview.reasons.filter((r) => r.trim());
  const said = preview.reply
    ? { heading: "It would reply", kind: "reply" as const, body: preview.reply }
    : preview.awayNote
      ? {
          heading: "It would post your away note",
          kind: "away_note" as const,
          body: preview.awayNote,
        }
      : null;
  const notes = [
    ...(preview.heldBack ? [HELD_BACK] : []),
    ...preview.notes.filter((n) => n.trim()),
    ...(preview.ranOn ? [`Ran on ${preview.ranOn}. Nothing was posted.`] : []),
  ];
  return {
    stance: reasons.length
      ? { warning: true, text: `Right now it wouldn't step in: ${reasons.join(" ")}` }
      : { warning: false, text: WOULD_STEP_IN },
    error: preview.error,
    said,
    notes,
  };
}
