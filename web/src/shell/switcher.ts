// The entries of the workspace switcher: every signed-in server's workspaces, in order.
import type { DirectoryEntry } from "../lib/accounts/directory";
import type { WorkspaceSummary } from "../lib/api/types";

export interface SwitcherEntry {
  server: string;
  reachable: boolean;
  lastSeenAt: string | null;
  workspace: WorkspaceSummary & { role?: string; memberId?: string; agents?: number };
}

export interface OpenWorkspace {
  server: string;
  id: string;
  name: string;
  logoUrl?: string | null;
  role?: string;
  memberId?: string;
  agents: number;
}

/** The directory's workspaces; the open one is put first when the directory lacks it. */
export function switcherEntries(
  directory: readonly DirectoryEntry[],
  open: OpenWorkspace,
): SwitcherEntry[] {
  const entries: SwitcherEntry[] = directory.flatMap((d) =>
    d.workspaces.map((workspace) => ({
      server: d.account.server,
      reachable: d.reachable,
      lastSeenAt: d.lastSeenAt,
      workspace,
    })),
  );
  const listed = entries.some((e) => e.server === open.server && e.workspace.id === open.id);
  if (!listed) {
    entries.unshift({
      server: open.server,
      reachable: true,
      lastSeenAt: null,
      workspace: {
        id: open.id,
        name: open.name,
        logoUrl: open.logoUrl ?? null,
        role: open.role,
        memberId: open.memberId,
        agents: open.agents,
        unread: 0,
        mentions: 0,
      },
    });
  }
  return entries;
}

export const isCurrent = (e: SwitcherEntry, open: OpenWorkspace) =>
  e.server === open.server && e.workspace.id === open.id;

/** Mentions waiting in the other workspaces. */
export function otherMentions(entries: readonly SwitcherEntry[], open: OpenWorkspace): number {
  return entries
    .filter((e) => !isCurrent(e, open))
    .reduce((sum, e) => sum + (Number(e.workspace.mentions) || 0), 0);
}

/** "{role} · {n} agents", "1 agent" for one. */
export function entryDetail(e: SwitcherEntry): string {
  const n = Number(e.workspace.agents) || 0;
  const role = typeof e.workspace.role === "string" ? e.workspace.role : "member";
  return `${role} · ${n} ${n === 1 ? "agent" : "agents"}`;
}

/** Names matching the find text, case-insensitive. */
export function findWorkspaces(entries: readonly SwitcherEntry[], text: string): SwitcherEntry[] {
  const q = text.trim().toLowerCase();
  return q ? entries.filter((e) => e.workspace.name.toLowerCase().includes(q)) : [...entries];
}
