// The words and choices of the app cards posted in conversations.
import type { AppCard, MoveCard, Standing } from "../types";

/** What the viewer can do with a card. */
export interface CardAccess {
  /** The app is in the viewer's list. */
  canOpen: boolean;
  canManage: boolean;
  viewerId: string | null;
}

export function publishStatus(card: AppCard): string {
  switch (card.status) {
    case "open":
      return "Waiting";
    case "published":
      return card.number != null ? `Published as v${card.number}` : "Published";
    case "declined":
      return "Declined";
    default:
      return "Replaced";
  }
}

/** The note's first line (Markdown) and the data-change details after it. */
export function splitNote(note: string | null | undefined): { first: string; details: string[] } {
  const [first = "", ...rest] = (note ?? "").split("\n");
  return { first: first.trim(), details: rest.map((l) => l.trim()).filter(Boolean) };
}

export function hostsWarning(hosts: readonly string[]): string {
  return `Its code mentions ${hosts.join(", ")}. Apps can't reach other sites unless someone here allows it in the app's settings.`;
}

/** "Published by Ada" / "Declined by Ada", once decided. */
export function decidedText(card: AppCard, who: string | null): string | null {
  if (!who) return null;
  if (card.status === "published") return `Published by ${who}`;
  if (card.status === "declined") return `Declined by ${who}`;
  return null;
}

export const STANDING_CHOICES = (agent: string): { value: "" | Standing; label: string }[] => [
  { value: "", label: "Ask me every time" },
  { value: "24h", label: `Let ${agent} publish for 24 hours` },
  { value: "always", label: `Let ${agent} publish until I stop it` },
];

/** Who may decide an open publish request: its app's managers. */
export function canDecide(card: AppCard, access: CardAccess): boolean {
  return card.card === "publish_request" && card.status === "open" && access.canManage;
}

export function approvedBy(card: AppCard, posterId: string | null, who: string | null) {
  return card.decidedBy && card.decidedBy !== posterId && who ? `Approved by ${who}` : null;
}

// Move and archive requests.

const people = (n: number) => (n === 1 ? "1 person" : `${n} people`);

export function moveTitle(move: MoveCard, agent: string): string {
  return move.kind === "archive" ? `${agent} asks to archive it` : `${agent} asks to move it`;
}

export function moveStatus(move: MoveCard, viewerId: string | null, requester: string): string {
  switch (move.status) {
    case "open":
      return move.requesterId === viewerId ? "Waiting for you" : `Waiting for ${requester}`;
    case "done":
      return move.kind === "archive" ? "Archived" : "Moved";
    case "cancelled":
      return "Cancelled";
    default:
      return "Replaced";
  }
}

export function moveText(move: MoveCard, app: string): string {
  if (move.kind === "archive") {
    if (move.status === "open")
      return `Archive ${app}? It's live, so the ${people(move.people)} who can open it won't any more. Nothing is deleted: a person restores it from its Settings.`;
    if (move.status === "done")
      return "Archived. Nothing is deleted: a person restores it from its Settings or the Apps directory's Archived list.";
    return "Not archived.";
  }
  switch (move.status) {
    case "open": {
      const what =
        move.records > 0
          ? `its data (${move.records} ${move.records === 1 ? "record" : "records"})`
          : "it";
      const lose = move.lose > 0 ? ` ${people(move.lose)} who can open it now won't.` : "";
      return `Move ${app} from ${move.fromLabel} to ${move.toLabel}? Everyone in ${move.toLabel} (${people(move.people)}) will be able to open it and see ${what}.${lose}`;
    }
    case "done":
      return `Moved from ${move.fromLabel} to ${move.toLabel}, with its releases, data and approvals. Everyone there can open it.`;
    case "cancelled":
      return `Not moved: it stays in ${move.fromLabel}.`;
    default:
      return "Not moved: a newer request, or a move from its Settings, took its place.";
  }
}

/** The requester decides an open request. */
export function canDecideMove(move: MoveCard, viewerId: string | null): boolean {
  return move.status === "open" && !!viewerId && move.requesterId === viewerId;
}

export function moveDoneToast(move: MoveCard, app: string): string {
  return move.kind === "archive" ? `${app} is archived` : `${app} moved to ${move.toLabel}`;
}
