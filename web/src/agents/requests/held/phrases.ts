// The texts of held knowledge: an agent's proposal for a knowledge page, waiting for the person
// it worked for to share it.
import type { Held } from "../../../lib/live";

export interface HeldItem {
  id: string;
  agentId: string;
  requesterId: string;
  /** "note" adds to a page; other kinds change or create one. */
  kind: string;
  title: string;
  /** Null for a new page. */
  pageId: string | null;
  from: string;
  audience: string;
  /** The summary. */
  text: string;
  /** The full change. */
  body: string;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

export function heldItem(value: Held | Record<string, unknown> | null | undefined): HeldItem {
  const r = value ?? {};
  return {
    id: str(r.id),
    agentId: str(r.agentId),
    requesterId: str(r.requesterId),
    kind: str(r.kind),
    title: str(r.title),
    pageId: str(r.pageId) || null,
    from: str(r.from),
    audience: str(r.audience),
    text: str(r.text),
    body: str(r.body),
  };
}

/** "add to" a note, "change" an existing page, else "create". */
export function heldVerb(item: Pick<HeldItem, "kind" | "pageId">): string {
  if (item.kind === "note") return "add to";
  return item.pageId ? "change" : "create";
}

export function heldHead(item: HeldItem, agent: string | undefined): string {
  return `${agent ?? "An agent"} wants to ${heldVerb(item)} “${item.title}”`;
}

const capitalised = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

export function heldIntro(item: HeldItem): string {
  const from = item.from ? `From ${item.from}. ` : "";
  const waits = "waits for you: nobody else sees it unless you share it.";
  if (!item.audience) return `${from}It ${waits}`;
  return `${from}${capitalised(item.audience)} reads that page, so it ${waits}`;
}

export function sharedToast(item: Pick<HeldItem, "kind" | "title">): string {
  return item.kind === "note"
    ? `Added to “${item.title}”, for a person to check`
    : `Sent to “${item.title}”'s reviewers`;
}

/** The fields a "knowledge_held" system event carries. */
export interface HeldEvent {
  id: string;
  agentId: string;
  requesterId: string;
  kind: string;
  title: string;
  status: string;
}

export function heldEvent(system: Record<string, unknown> | null | undefined): HeldEvent {
  const s = system ?? {};
  return {
    id: str(s.id),
    agentId: str(s.agentId),
    requesterId: str(s.requesterId),
    kind: str(s.kind),
    title: str(s.title),
    status: str(s.status),
  };
}

/**
 * The line of a "knowledge_held" event; null when the viewer's own held item is in the store
 * (the card shows instead).
 */
export function heldLine(
  event: HeldEvent,
  names: { agent?: string; requester?: string },
  viewer: { id: string; holds: boolean },
): string | null {
  const agent = names.agent ?? "An agent";
  if (event.status === "shared") return `${agent}'s proposal for “${event.title}” was shared`;
  if (event.status === "discarded") return `${agent}'s proposal for “${event.title}” was discarded`;
  const mine = !!event.requesterId && event.requesterId === viewer.id;
  if (mine && viewer.holds) return null;
  const verb = event.kind === "note" ? "add to" : "create or change";
  const wants = `${agent} wants to ${verb} “${event.title}”`;
  if (mine) return wants;
  return `${wants}: it waits for ${names.requester ?? "the person it works for"} to share it`;
}
