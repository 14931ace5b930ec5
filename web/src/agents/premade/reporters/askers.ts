// Who may ask a reporter, in words; the look intervals; the fixed-access rows.
import type { AskersFields } from "./client";

export interface AskersNames {
  workspace: string;
  /** A member's name, when known. */
  person(id: string): string | undefined;
  /** A room's name, when known. */
  room(id: string): string | undefined;
}

export const NOBODY_BUT_YOU = "Nobody but you yet";

/** "Everyone in Atlas", "Members of #launch, #web", "Ada, Tomás" or "Nobody but you yet". */
export function askersSummary(value: AskersFields, names: AskersNames): string {
  if (value.askers === "workspace") return `Everyone in ${names.workspace}`;
  const known = (ids: readonly string[], name: (id: string) => string | undefined) =>
    ids.map(name).filter((n): n is string => !!n);
  if (value.askers === "rooms") {
    const rooms = known(value.askerRooms, names.room);
    return rooms.length ? `Members of ${rooms.map((r) => `#${r}`).join(", ")}` : NOBODY_BUT_YOU;
  }
  const people = known(value.askerMembers, names.person);
  return people.length ? people.join(", ") : NOBODY_BUT_YOU;
}

/** "How often it looks". */
export const LOOK_INTERVALS: readonly { minutes: number; label: string }[] = [
  { minutes: 15, label: "Every 15 minutes" },
  { minutes: 30, label: "Every 30 minutes" },
  { minutes: 60, label: "Every hour" },
  { minutes: 180, label: "Every 3 hours" },
  { minutes: 720, label: "Every 12 hours" },
  { minutes: 1440, label: "Once a day" },
];

export const DEFAULT_LOOK_MINUTES = 60;

const FIXED_ACCESS: readonly { label: string; text: string }[] = [
  {
    label: "Reads",
    text: "Only the folders you pick, and never files that may hold credentials (.env, keys)",
  },
  {
    label: "Tools",
    text: "Git summaries (branches, commit titles, what's uncommitted), the task items of your notes files, and reading files in those folders",
  },
  {
    label: "Answers",
    text: "Status summaries: done, in progress, blocked, next. Every answer is checked: secrets and diffs are held back",
  },
  {
    label: "Can't",
    text: "Change files, run commands, use the web, reach other MCP servers or skills, or read your memory and conversations",
  },
  {
    label: "From your computer",
    text: "Nothing: none of its Claude Code settings, instructions, skills or plugins",
  },
];

/** What a reporter can and can't do, told to its owner, or about someone else's (first name). */
export function fixedAccess(ownerFirstName?: string): { label: string; text: string }[] {
  if (!ownerFirstName) return FIXED_ACCESS.map((row) => ({ ...row }));
  const theirs = (s: string) =>
    s
      .replace(/\byour\b/g, () => `${ownerFirstName}'s`)
      .replace(/\byou\b/g, () => ownerFirstName)
      .replace(/\bpick\b/g, "picked");
  return FIXED_ACCESS.map((row) => ({ label: theirs(row.label), text: theirs(row.text) }));
}
