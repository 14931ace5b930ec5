// Everything a computer card shows, worked out from the workspace for one computer.
import { versionRelation } from "../lib/api";
import type { Member, Run } from "../lib/live";
import { firstName } from "../lib/live";
import {
  agentState,
  agentsOn,
  computerInfo,
  newestClaudeCode,
  offlineAlert,
  type AgentState,
  type Computer,
  type OfflineAlert,
} from "./cards";
import { gatewayUpdateNote, type UpdateNote } from "./start";
import type { MachineWord, WslComputer } from "./thisComputer";

/** The parts of the workspace a card reads. */
export interface CardWorkspace {
  state: {
    members: ReadonlyMap<string, Member>;
    runs: ReadonlyMap<string, Run>;
    workspace: { name?: string; serverVersion?: string } | null;
  };
  me: Member | undefined;
  displayName(id: string | null | undefined): string;
}

export interface CardView {
  computer: Computer;
  wsl: WslComputer | null;
  newestClaude: string | null;
  ownerName: string | null;
  isThis: boolean;
  machine: MachineWord;
  agents: { id: string; name: string; state: AgentState }[];
  alert: OfflineAlert | null;
  updateNote: (UpdateNote & { from: string; to: string }) | null;
  now: Date;
  mine: boolean;
  canRename: boolean;
  canNewToken: boolean;
  canRemove: boolean;
  canAlwaysOn: boolean;
}

export function computerCardView(input: {
  computer: Computer;
  computers: readonly Computer[];
  ws: CardWorkspace;
  meId: string;
  isThis: boolean;
  machine: MachineWord;
  wsl: WslComputer | null;
  features: readonly string[];
  now: Date;
}): CardView {
  const { computer: g, ws } = input;
  const mine = !!input.meId && g.ownerMemberId === input.meId;
  const workspaceOwner = ws.me?.role === "owner";
  const agents = agentsOn(g, ws.state.members.values());
  const runs = [...ws.state.runs.values()];
  const ownerName = mine ? null : ws.displayName(g.ownerMemberId ?? null);
  const info = computerInfo(g);
  const serverVersion = ws.state.workspace?.serverVersion;
  let updateNote: CardView["updateNote"] = null;
  if (mine && g.online === true && info.version && serverVersion) {
    const rel = versionRelation(info.version, serverVersion);
    const relation =
      rel.kind === "app-newer" ? "newer" : rel.kind === "app-older" ? "older" : "same";
    const note = gatewayUpdateNote(
      relation,
      { gateway: info.version, server: serverVersion, workspace: ws.state.workspace?.name ?? "" },
      info.install ?? undefined,
    );
    if (note) updateNote = { ...note, from: info.version, to: serverVersion };
  }
  return {
    computer: g,
    wsl: input.wsl,
    newestClaude: newestClaudeCode(input.computers),
    ownerName,
    isThis: input.isThis,
    machine: input.machine,
    agents: agents.map((a) => ({ id: a.id, name: a.displayName, state: agentState(a, runs) })),
    alert:
      g.online === true
        ? null
        : offlineAlert({
            computer: g,
            agents,
            runs,
            mine,
            ownerFirstName: firstName(ownerName ?? ""),
            isThis: input.isThis,
            machine: input.machine,
          }),
    updateNote,
    now: input.now,
    mine,
    canRename: mine,
    canNewToken: mine && !input.isThis,
    canRemove: mine || workspaceOwner,
    canAlwaysOn: mine && !input.isThis && input.features.includes("server-computers"),
  };
}
