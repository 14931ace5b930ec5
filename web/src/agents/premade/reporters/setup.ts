// The pure parts of setting up a status reporter: the viewer's computers, the checks of each
// step and what is sent.
import type { Gateway } from "../../../lib/api/types";
import type { AskersFields, NewStatusReporter } from "./client";
import { checkFolders, type FolderRow } from "./folders";

export const SETUP_STEPS = ["What it reports on", "Who can ask", "Review"] as const;

export interface SetupValues {
  name: string;
  gatewayId: string | null;
  rows: readonly FolderRow[];
  askers: AskersFields;
  refreshMinutes: number;
}

/** The viewer's own computers, online ones first, then by name. */
export function viewerComputers(gateways: Iterable<Gateway>, viewerId: string | undefined) {
  return [...gateways]
    .filter((g) => !!viewerId && g.ownerMemberId === viewerId)
    .sort((a, b) => Number(!!b.online) - Number(!!a.online) || a.name.localeCompare(b.name));
}

/** The hint under the computer: what happens on the chosen one. */
export function computerHint(computers: readonly Gateway[], chosen: Gateway | undefined): string {
  if (computers.length === 0) return "Connect a computer first: it reads the folders there.";
  if (chosen && !chosen.online) {
    return `${chosen.name} is offline: it answers from its last look until it's back.`;
  }
  return "The folders are on this computer.";
}

/** What stops the first step, or null. */
export function whatProblem(values: SetupValues): string | null {
  if (!values.name.trim()) return "Give it a name.";
  if (!values.gatewayId) return "Pick the computer whose folders it reports on.";
  return checkFolders(values.rows).problem;
}

/** What stops the second step, or null. */
export function whoProblem(askers: AskersFields): string | null {
  return askers.askers === "rooms" && askers.askerRooms.length === 0
    ? "Pick at least one room."
    : null;
}

/** The creation's body: the chosen people or rooms only in their own mode; the server picks the handle. */
export function setupBody(values: SetupValues & { gatewayId: string }): NewStatusReporter {
  const { askers, askerMembers, askerRooms } = values.askers;
  return {
    name: values.name.trim(),
    gatewayId: values.gatewayId,
    projects: checkFolders(values.rows).projects,
    askers,
    askerMembers: askers === "people" ? [...askerMembers] : [],
    askerRooms: askers === "rooms" ? [...askerRooms] : [],
    refreshMinutes: Number(values.refreshMinutes),
  };
}
