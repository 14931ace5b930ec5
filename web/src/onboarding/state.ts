// The one state object of the onboarding flow, and what the preview reads from it.
import type { Appearance } from "../lib/api/portraits";
import type { Gateway, Me, Member, ServerInfo, Workspace } from "../lib/api/types";
import type { AgentTemplate } from "./flow";
import { firstName, handleFromName, showCode } from "./text";

export interface Joined {
  me: Me;
  how: "join" | "create";
}

export interface FlowComputer {
  gateway: { id: string; name: string };
  /** Only for the commands path; kept in this state alone. */
  token: string | null;
  commands: string[] | null;
  viaApp: boolean;
}

export interface FlowState {
  name: string;
  title: string;
  mode: "join" | "create" | null;
  code: string;
  wsName: string;
  joined: Joined | null;
  rooms: string[];
  people: { name: string; handle: string }[];
  serverInfo: ServerInfo | null;
  invites: string[];
  invited: string[];
  computerName: string;
  computer: FlowComputer | null;
  connected: Gateway | null;
  template: AgentTemplate | null;
  agentName: string;
  workdir: string;
  instructions: string;
  agentAppearance: Appearance;
  agent: Member | null;
}

/** What the user does: on the user record, else on their member record in this workspace. */
export function savedTitle(me: Me | null): string {
  const onUser = (me?.user as { title?: unknown } | null | undefined)?.title;
  if (typeof onUser === "string") return onUser;
  const onMember = me?.member?.title;
  return typeof onMember === "string" ? onMember : "";
}

export function defaultComputerName(userName: string, machine: string): string {
  return `${firstName(userName)}'s ${machine}`;
}

/** A new name for the user; a computer name still at its default follows it. */
export function withUserName(state: FlowState, name: string, machine: string): Partial<FlowState> {
  const follows =
    !state.computer && state.computerName === defaultComputerName(state.name, machine);
  return follows ? { name, computerName: defaultComputerName(name, machine) } : { name };
}

export function initialFlowState(me: Me | null, machine: string, appearance: Appearance) {
  const name = me?.user?.name ?? "";
  return {
    name,
    title: savedTitle(me),
    mode: null,
    code: "",
    wsName: "",
    joined: null,
    rooms: [],
    people: [],
    serverInfo: null,
    invites: ["", ""],
    invited: [],
    computerName: defaultComputerName(name, machine),
    computer: null,
    connected: null,
    template: null,
    agentName: "",
    workdir: "",
    instructions: "",
    agentAppearance: appearance,
    agent: null,
  } satisfies FlowState;
}

/** The workspace a join or create answer opened; older servers answer the workspace itself. */
export function joinedWorkspace(joined: Joined | null): Workspace | null {
  if (!joined) return null;
  const reply = joined.me as Me & Partial<Workspace>;
  if (reply.workspace) return reply.workspace;
  return typeof reply.id === "string" && typeof reply.name === "string"
    ? (reply as unknown as Workspace)
    : null;
}

/** The name the Teammates step and the preview use. */
export function workspaceName(state: FlowState): string | null {
  return joinedWorkspace(state.joined)?.name ?? (state.wsName.trim() || null);
}

/** Mail from the workspace's capabilities, else from the server. */
export function mailIsOn(state: FlowState): boolean {
  const capability = joinedWorkspace(state.joined)?.capabilities?.mail;
  return typeof capability === "boolean" ? capability : state.serverInfo?.mail === true;
}

/** The agent the preview shows: the made one, else the typed name. */
export function previewAgent(state: FlowState): { name: string; handle: string } | null {
  if (state.agent) return { name: state.agent.displayName, handle: state.agent.handle ?? "" };
  const name = state.agentName.trim();
  return name ? { name, handle: handleFromName(name) } : null;
}

export function computerFooter(state: FlowState): string {
  if (state.connected) return state.connected.name;
  if (state.computer) return `Waiting for ${state.computer.gateway.name}`;
  return "No computer yet";
}

/** The invite code the Teammates step offers. */
export function inviteCode(state: FlowState): string | null {
  const ws = joinedWorkspace(state.joined) as (Workspace & { inviteCode?: unknown }) | null;
  if (typeof ws?.inviteCode === "string" && ws.inviteCode) return ws.inviteCode;
  return state.joined?.how === "join" && state.code ? showCode(state.code) : null;
}
