// Words the apps' views share: the version chip and the release statuses.
import type { App, VersionStatus } from "./types";
import { firstName } from "../lib/dates";

export const STATUS_LABELS: Record<VersionStatus, string> = {
  live: "Live",
  candidate: "Waiting for you",
  retired: "Earlier release",
  declined: "Declined",
  withdrawn: "Replaced",
  draft: "Draft",
};

export function statusLabel(status: string): string {
  return STATUS_LABELS[status as VersionStatus] ?? status;
}

/** "v3", "v3 · draft changed", or "Draft" when nothing is live. */
export function versionChip(app: Pick<App, "live" | "draftChanged">): string {
  if (!app.live) return "Draft";
  return `v${app.live.number}${app.draftChanged ? " · draft changed" : ""}`;
}

/** "1 app", "2 apps". */
export function appsCount(n: number): string {
  return `${n} ${n === 1 ? "app" : "apps"}`;
}

/** "by" names the creator: a first name, or "@" and the handle for agents. */
export function creatorText(
  member: { kind?: string; handle?: string; displayName?: string | null } | undefined,
): string {
  if (!member) return "";
  if (member.kind === "agent" && member.handle) return `@${member.handle}`;
  return firstName(member.displayName);
}
