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
      // The open workspace's role and agents are known first-hand; the directory may lack them.
      workspace:
        d.account.server === open.server && workspace.id === open.id
          ? {
              ...workspace,
              role: open.role ?? (workspace.role as string | undefined),
              memberId: open.memberId ?? (workspace.memberId as string | undefined),
              agents: open.agents,
            }
          : workspace,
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

/** "{role} · {n} agents", "1 agent" for one; a part the server didn't say is left out. */
export function entryDetail(e: SwitcherEntry): string {
  const { role, agents } = e.workspace;
  const n = typeof agents === "number" && Number.isFinite(agents) ? agents : null;
  return [
    typeof role === "string" && role ? role : null,
    n === null ? null : `${n} ${n === 1 ? "agent" : "agents"}`,
  ]
    .filter(Boolean)
    .join(" · ");
}

/** Names matching the find text, case-insensitive. */
export function findWorkspaces(entries: readonly SwitcherEntry[], text: string): SwitcherEntry[] {
  const q = text.trim().toLowerCase();
  return q ? entries.filter((e) => e.workspace.name.toLowerCase().includes(q)) : [...entries];
}
