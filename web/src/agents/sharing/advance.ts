// Approvals in advance: the policies as the server sends them, the lines they read as, the
// form's choices and the body it sends.
import { addDays, nameList, schedulePhrase, toDate } from "../../lib/dates";

export interface PolicyAllows {
  edits: boolean;
  commands: boolean;
  web: boolean;
  draftPr: boolean;
  /** Null: any repository. */
  repositories: string[] | null;
}

export interface AccessPolicy {
  id: string;
  requesterId: string;
  expiresAt: string;
  revokedAt?: string | null;
  maxRunsPerDay: number | null;
  runsToday?: number;
  /** Null: anywhere. */
  roomIds: string[] | null;
  projectId?: string | null;
  allowDelegation?: boolean;
  allows?: Partial<PolicyAllows> | null;
}

export const DEFAULT_ALLOWS: PolicyAllows = {
  edits: true,
  commands: true,
  web: true,
  draftPr: false,
  repositories: null,
};

/** Neither taken back nor run out. */
export function activePolicies(
  list: readonly AccessPolicy[],
  now: Date = new Date(),
): AccessPolicy[] {
  return list.filter((p) => {
    if (p.revokedAt) return false;
    const end = toDate(p.expiresAt);
    return !end || end.getTime() > now.getTime();
  });
}

export interface PolicyLineContext {
  /** A room's name, without "#"; undefined when the viewer doesn't know it. */
  roomName(id: string): string | undefined;
  now?: Date;
}

function wherePhrase(p: AccessPolicy, ctx: PolicyLineContext): string {
  if (p.roomIds && p.roomIds.length > 0) {
    return p.roomIds
      .map((id) => {
        const name = ctx.roomName(id);
        return name ? `#${name}` : "a room you're not in";
      })
      .join(", ");
  }
  if (p.projectId) return "in one project";
  return "anywhere it's asked";
}

/** What a policy allows less than the agent's own settings, and the one thing it adds. */
export function policyLimits(allows: Partial<PolicyAllows> | null | undefined): string[] {
  const a = { ...DEFAULT_ALLOWS, ...allows };
  const limits: string[] = [];
  if (!a.edits) limits.push("reads only");
  if (!a.commands) limits.push("no commands");
  if (!a.web) limits.push("no web");
  if (a.draftPr) limits.push("may open draft pull requests");
  if (a.repositories) limits.push(`only ${nameList(a.repositories)}`);
  return limits;
}

/** "#general · until tomorrow at 9:00 AM · 2 of 5 today · reads only". */
export function policyDetail(p: AccessPolicy, ctx: PolicyLineContext): string {
  const now = ctx.now ?? new Date();
  const end = toDate(p.expiresAt);
  const parts = [wherePhrase(p, ctx) + (end ? ` · until ${schedulePhrase(end, now)}` : "")];
  if (p.maxRunsPerDay != null) parts.push(`${p.runsToday ?? 0} of ${p.maxRunsPerDay} today`);
  if (p.allowDelegation) parts.push("also when an agent asks for them");
  parts.push(...policyLimits(p.allows));
  return parts.join(" · ");
}

/** What taking a policy back says, given how many waiting requests went back for approval. */
export function takenBackText(sentBack: number | null | undefined): string {
  const n = typeof sentBack === "number" && sentBack > 0 ? sentBack : 0;
  if (!n) return "Taken back";
  return `Taken back. ${n} waiting ${n === 1 ? "request comes" : "requests come"} to you.`;
}

export const HOW_LONG = [
  { value: "1", label: "For a day" },
  { value: "7", label: "For a week" },
  { value: "30", label: "For 30 days" },
  { value: "90", label: "For 90 days" },
] as const;

const RUN_LIMITS = [1, 3, 5, 10, 20];

export function runsPerDayLabel(n: number | null): string {
  if (n === null) return "No daily limit";
  return `Up to ${n} ${n === 1 ? "run" : "runs"} a day`;
}

export const RUNS_PER_DAY = [
  { value: "none", label: runsPerDayLabel(null) },
  ...RUN_LIMITS.map((n) => ({ value: String(n), label: runsPerDayLabel(n) })),
];

export interface AdvanceForm {
  requesterId: string;
  /** A room id, or "" for anywhere it's asked. */
  roomId: string;
  days: number;
  maxRunsPerDay: number | null;
  allowDelegation: boolean;
  allows: PolicyAllows;
}

export const NEW_ADVANCE: AdvanceForm = {
  requesterId: "",
  roomId: "",
  days: 7,
  maxRunsPerDay: 5,
  allowDelegation: false,
  allows: DEFAULT_ALLOWS,
};

// A type, not an interface, so it passes as a JSON body.
export type AdvanceBody = {
  requesterId: string;
  expiresAt: string;
  maxRunsPerDay: number | null;
  roomIds: string[] | null;
  allowDelegation: boolean;
  allows: PolicyAllows;
};

/** The policy to send; the end is the same time of day that many calendar days on. */
export function advanceBody(form: AdvanceForm, now: Date = new Date()): AdvanceBody {
  const end = addDays(now, form.days);
  end.setSeconds(now.getSeconds(), now.getMilliseconds());
  return {
    requesterId: form.requesterId,
    expiresAt: end.toISOString(),
    maxRunsPerDay: form.maxRunsPerDay,
    roomIds: form.roomId ? [form.roomId] : null,
    allowDelegation: form.allowDelegation,
    allows: { ...form.allows },
  };
}

/** Who may be approved in advance: whoever can use the agent, its owner aside. */
export function approvableIds(
  mode: string | null,
  sharedIds: readonly string[],
  peopleIds: readonly string[],
  ownerId: string | null,
): string[] {
  const ids = mode === "everyone" ? peopleIds : mode === "people" ? sharedIds : [];
  return ids.filter((id) => id !== ownerId && peopleIds.includes(id));
}
