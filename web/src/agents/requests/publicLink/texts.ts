// How an agent's public link request reads: what it asks for and how it was settled.
import { formatSize } from "../../../lib/dates";
import { expiryText, DEFAULT_EXPIRY_DAYS, type PublicLink } from "../../../files/links";

const str = (v: unknown): string | undefined => (typeof v === "string" && v ? v : undefined);

/** "Version 2 · 1.5 KB · for 7 days · downloads off": the asked days and downloads while pending. */
export function requestMeta(link: PublicLink, size?: number | null): string {
  const parts = [`Version ${link.version ?? 1}`];
  if (typeof size === "number" && Number.isFinite(size)) parts.push(formatSize(size));
  if (link.status === "pending") {
    const days = link.requestedDays ?? DEFAULT_EXPIRY_DAYS;
    parts.push(`for ${days} ${days === 1 ? "day" : "days"}`);
    parts.push(`downloads ${link.allowDownload ? "on" : "off"}`);
  }
  return parts.join(" · ");
}

/** Who settled it, as the link tells: the decider, or for a revoked link who revoked it. */
function settledBy(link: PublicLink): string | undefined {
  const fields = link as PublicLink & Record<string, unknown>;
  if (link.status === "revoked") return str(fields.revokedBy) ?? str(fields.decidedBy);
  if (link.status === "active") return str(fields.decidedBy) ?? str(fields.approvedBy);
  return str(fields.decidedBy) ?? str(fields.declinedBy);
}

/** The line under a settled request; null while it waits. */
export function decisionLine(
  link: PublicLink,
  who: (memberId: string) => string | null,
  now: Date,
): string | null {
  const id = settledBy(link);
  const x = (id && who(id)) || "someone";
  switch (link.status) {
    case "active":
      return `Approved by ${x} · ${link.paused ? "public links are off" : expiryText(link.expiresAt, now)}`;
    case "declined":
      // A request nobody answered is declined by the server, with no one named.
      return id ? `Declined by ${x}` : "Nobody answered, so it lapsed";
    case "revoked":
      return `Revoked by ${x}`;
    case "expired":
      return "The link expired";
    default:
      return null;
  }
}
