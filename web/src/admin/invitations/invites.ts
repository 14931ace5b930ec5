// The invite as the workspace record carries it, and the line saying when it was made.
import { countOf, firstName } from "../../lib/dates";
import { dayPhrase } from "../records/words";

export interface Invite {
  code: string;
  createdAt: string | null;
  createdBy: string | null;
  uses: number | null;
}

/** The invite fields of a workspace record; null without a code. */
export function readInvite(record: Record<string, unknown> | null | undefined): Invite | null {
  const code = record?.inviteCode;
  if (typeof code !== "string" || !code) return null;
  const str = (v: unknown) => (typeof v === "string" && v ? v : null);
  const uses = record?.inviteUses;
  return {
    code,
    createdAt: str(record?.inviteCreatedAt),
    createdBy: str(record?.inviteCreatedBy),
    uses: typeof uses === "number" && uses >= 0 ? uses : null,
  };
}

/** "Made today by Mira · used 3 times"; each part only when known. */
export function madeLine(invite: Invite, maker: string | null, now?: Date): string {
  const day = invite.createdAt ? dayPhrase(invite.createdAt, now) : "";
  let line = day ? `Made ${day}` : "";
  if (day && maker) line += ` by ${firstName(maker)}`;
  if (invite.uses !== null) {
    const used = `used ${countOf(invite.uses, "time")}`;
    line = line ? `${line} · ${used}` : used[0]!.toUpperCase() + used.slice(1);
  }
  return line;
}
