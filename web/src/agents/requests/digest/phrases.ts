// The away digest a stand-in posts when its person is back: who asked what, and how it went.

export interface DigestItem {
  outcome: string;
  askedBy: string;
  where: string;
  at: string;
  question: string;
  answer: string;
  roomId: string;
  messageId: string;
  parentId: string | null;
}

export interface Digest {
  from: string;
  to: string;
  items: DigestItem[];
}

const str = (v: unknown) => (typeof v === "string" ? v : "");
const record = (v: unknown) =>
  (v && typeof v === "object" && !Array.isArray(v) ? v : null) as Record<string, unknown> | null;

/** The digest of a message's system part; null when there is none to show. */
export function digestOf(value: unknown): Digest | null {
  const r = record(value);
  if (!r) return null;
  const items = (Array.isArray(r.items) ? r.items : []).flatMap((raw) => {
    const i = record(raw);
    if (!i) return [];
    return [
      {
        outcome: str(i.outcome),
        askedBy: str(i.askedBy),
        where: str(i.where),
        at: str(i.at),
        question: str(i.question),
        answer: str(i.answer),
        roomId: str(i.roomId),
        messageId: str(i.messageId),
        parentId: str(i.parentId) || null,
      },
    ];
  });
  return { from: str(r.from), to: str(r.to), items };
}

/** The stand-in's sentence, speaking for itself: "While you were away I …" becomes "I …". */
export function digestBody(body: string): string {
  return body.replace(/^(\s*)While you were away I\b/, "$1I");
}

/** "in your DM" when the place is a DM with the asker, else "in {where}". */
export function digestWhere(where: string, askerFirst: string): string {
  if (!where) return "";
  return where.trim().toLowerCase() === `a dm with ${askerFirst}`.toLowerCase()
    ? "in your DM"
    : `in ${where}`;
}

export type BadgeLook = "ok" | "neutral" | "outline" | "danger";

const BADGES: Record<string, { label: string; look: BadgeLook }> = {
  answered: { label: "Replied", look: "ok" },
  away_note: { label: "Away note", look: "neutral" },
  skipped: { label: "Stayed out", look: "outline" },
  failed: { label: "Couldn't reply", look: "danger" },
  blocked: { label: "Held back", look: "danger" },
};

export function outcomeBadge(outcome: string): { label: string; look: BadgeLook } {
  return BADGES[outcome] ?? { label: outcome.replaceAll("_", " "), look: "neutral" };
}
