// The note under the composer saying who else sees a message sent to an agent: each agent's
// disclosure is read once a minute at most per room, and a failed read just leaves it out.
import { firstName } from "../lib/live";

export interface Disclosure {
  agentId: string;
  approval?: { required?: boolean; coveredInAdvance?: boolean; approverIds?: string[] } | null;
  otherPersonsComputer?: boolean;
  runsOn?: { computerName?: string | null } | null;
}

export const DISCLOSURE_TTL_MS = 60_000;

type Read = (agentId: string, roomId: string | null) => Promise<Disclosure>;

interface Entry {
  at: number;
  value: Promise<Disclosure | null>;
}

export class DisclosureCache {
  private entries = new Map<string, Entry>();

  constructor(
    private read: Read,
    private clock: () => number = Date.now,
  ) {}

  /** The agent's disclosure here, or null when it couldn't be read. */
  get(agentId: string, roomId: string | null): Promise<Disclosure | null> {
    const key = `${agentId}|${roomId ?? ""}`;
    const now = this.clock();
    const held = this.entries.get(key);
    if (held && now - held.at < DISCLOSURE_TTL_MS) return held.value;
    const value = this.read(agentId, roomId).then(
      (d) => (d && typeof d === "object" ? d : null),
      () => null,
    );
    this.entries.set(key, { at: now, value });
    return value;
  }
}

/** "A", "A or B", "A, B or C". */
export function orList(names: readonly string[]): string {
  if (names.length <= 1) return names[0] ?? "";
  return `${names.slice(0, -1).join(", ")} or ${names[names.length - 1]}`;
}

/** One agent's sentence, or null when there is nothing to say. */
export function disclosureSentence(
  agentName: string,
  d: Disclosure,
  nameOf: (memberId: string) => string | undefined,
): string | null {
  const parts: string[] = [];
  const approval = d.approval;
  if (approval?.required && approval.coveredInAdvance) {
    parts.push("allowed in advance here");
  } else if (approval?.required) {
    const names = (approval.approverIds ?? [])
      .map((id) => nameOf(id))
      .filter((n): n is string => !!n)
      .map((n) => firstName(n));
    parts.push(
      `${names.length ? orList(names) : "Its owner"} approves first and sees this message`,
    );
  }
  if (d.otherPersonsComputer) {
    // Unnamed computers still get the warning: it's about who can look, not which machine.
    const computer = d.runsOn?.computerName || "another person's computer";
    parts.push(`runs on ${computer}, where its owner can see what it works on`);
  }
  return parts.length ? `${agentName}: ${parts.join("; ")}.` : null;
}

/** The whole note: every agent's sentence, in the given order. */
export function disclosureLine(
  agents: readonly { name: string; disclosure: Disclosure | null }[],
  nameOf: (memberId: string) => string | undefined,
): string {
  return agents
    .map((a) => (a.disclosure ? disclosureSentence(a.name, a.disclosure, nameOf) : null))
    .filter((s): s is string => !!s)
    .join(" ");
}
