// Who may mention an agent and change it: the form, what counts as a change, what is sent,
// and the section's texts and mark.
import type { AccessLevel, AgentRecord, AgentShare } from "../admin/types";

export type ShareMode = "private" | "people" | "everyone";
export type SharePermission = "use" | "manage";

export type Share = AgentShare;

export interface SharingForm {
  mode: ShareMode;
  /** Member id → permission; members without access are left out. */
  people: Record<string, SharePermission>;
  requireApproval: boolean;
}

// A type, not an interface, so it passes as a JSON body.
export type SharingBody = {
  mode: ShareMode;
  people: Share[];
  requireApproval?: boolean;
};

const MODES: readonly ShareMode[] = ["private", "people", "everyone"];

export function shareMode(value: string | null | undefined): ShareMode {
  return MODES.includes(value as ShareMode) ? (value as ShareMode) : "private";
}

/** The shares without the owner, should a server list them too. */
export function sharesOf(shares: readonly AgentShare[], ownerId: string | null): Share[] {
  return shares.filter((s) => s.memberId && s.memberId !== ownerId);
}

export function sharingFormOf(
  record: Pick<AgentRecord, "shareMode" | "shares" | "requireApproval" | "ownerMemberId">,
): SharingForm {
  const people: Record<string, SharePermission> = {};
  for (const s of sharesOf(record.shares, record.ownerMemberId)) people[s.memberId] = s.permission;
  return { mode: shareMode(record.shareMode), people, requireApproval: record.requireApproval };
}

/** The people as sorted "id:permission" pairs, so order never reads as a change. */
export function peoplePairs(people: Record<string, SharePermission>): string[] {
  return Object.entries(people)
    .map(([id, permission]) => `${id}:${permission}`)
    .sort();
}

const samePeople = (a: SharingForm["people"], b: SharingForm["people"]) =>
  peoplePairs(a).join("\n") === peoplePairs(b).join("\n");

/**
 * One change each for the mode, the people (only when the form shares with specific people)
 * and the approval choice (only when it isn't private).
 */
export function sharingChanges(saved: SharingForm, form: SharingForm): number {
  let n = 0;
  if (form.mode !== saved.mode) n++;
  if (form.mode === "people" && !samePeople(form.people, saved.people)) n++;
  if (form.mode !== "private" && form.requireApproval !== saved.requireApproval) n++;
  return n;
}

export function sharingBody(form: SharingForm): SharingBody {
  const people =
    form.mode === "people"
      ? Object.entries(form.people)
          .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
          .map(([memberId, permission]) => ({ memberId, permission }))
      : [];
  const body: SharingBody = { mode: form.mode, people };
  if (form.mode !== "private") body.requireApproval = form.requireApproval;
  return body;
}

/**
 * When the saved sharing changes under the form, what the viewer hasn't touched follows it;
 * what they changed stays.
 */
export function followSaved(
  before: SharingForm,
  after: SharingForm,
  form: SharingForm,
): SharingForm {
  return {
    mode: form.mode === before.mode ? after.mode : form.mode,
    people: samePeople(form.people, before.people) ? after.people : form.people,
    requireApproval:
      form.requireApproval === before.requireApproval
        ? after.requireApproval
        : form.requireApproval,
  };
}

/** A member's access in the form: "none" when they have none. */
export type PersonAccess = SharePermission | "none";

export const PERSON_ACCESS: readonly { value: PersonAccess; label: string }[] = [
  { value: "none", label: "No access" },
  { value: "use", label: "Can mention" },
  { value: "manage", label: "Can mention and edit" },
];

export function withPerson(
  people: SharingForm["people"],
  memberId: string,
  access: PersonAccess,
): SharingForm["people"] {
  const next = { ...people };
  if (access === "none") delete next[memberId];
  else next[memberId] = access;
  return next;
}

const ACCESS_SENTENCE: Record<AccessLevel, string> = {
  read_only: "It can read files there, not change them.",
  edit: "It can edit files in its folder there.",
  full: "It can run any command there.",
};

/** "Whoever asks, it runs on Mira's laptop with your Claude Code login. It can read …" */
export function sharingLead(
  computer: string | null,
  runtime: string,
  accessLevel: AccessLevel,
): string {
  return `Whoever asks, it runs on ${computer ?? "your computer"} with your ${runtime} login. ${ACCESS_SENTENCE[accessLevel]}`;
}

export function modeChoices(workspace: string) {
  return [
    { id: "private", label: "Only me", detail: "Others don't see it in the @ list." },
    {
      id: "people",
      label: "Specific people",
      detail: "Choose who can use it, and who can also change its settings.",
    },
    {
      id: "everyone",
      label: `Everyone in ${workspace}`,
      detail: "Anyone can mention it in rooms and conversations they're in.",
    },
  ];
}

export function approvalChoices(accessLevel: AccessLevel) {
  const full = accessLevel === "full" ? " Recommended with full access." : "";
  return [
    { id: "now", label: "Run right away", detail: "Best for read-only helpers, like research." },
    {
      id: "ask",
      label: "Ask me first",
      detail: `You get Approve or Decline before it starts.${full}`,
    },
  ];
}

/** "Everyone", how many people it is shared with (its owner not counted), or "Only you". */
export function sharingMark(
  record: Pick<AgentRecord, "shareMode" | "shares" | "ownerMemberId">,
): string {
  const mode = shareMode(record.shareMode);
  if (mode === "everyone") return "Everyone";
  const n = mode === "people" ? sharesOf(record.shares, record.ownerMemberId).length : 0;
  return n > 0 ? String(n) : "Only you";
}

/** Other people may mention it, and its owner approves their requests first. */
export function approvesOthers(record: Pick<AgentRecord, "shareMode" | "requireApproval">) {
  return shareMode(record.shareMode) !== "private" && record.requireApproval;
}
