// What governing an agent keeps beside its member record (backup approvers, approvals in
// advance, grants in words, access given through owner asks, versions, evaluations,
// transfers), and the rules its routes share: who acts as owner, who may act on ownership, and
// telling clients an agent changed.
import { agentOf, onAgentsForgotten } from "./agentAdmin.ts";
import { HttpError } from "./http.ts";
import { agentInfo, firstName, isRec, isWorkspaceAgent, ownerOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import type { InWorkspace } from "./rest.ts";
import type { GatewayRec, MemberRec, State } from "./state.ts";
import { memberView, seenBy } from "./views.ts";

type Rec = Record<string, unknown>;

export interface BackupApprover {
  id: string;
  agentId: string;
  approverId: string;
  expiresAt: string;
  createdAt: string;
}

export interface AccessPolicy {
  id: string;
  agentId: string;
  requesterId: string;
  expiresAt: string;
  revokedAt: string | null;
  maxRunsPerDay: number | null;
  runsToday: number;
  roomIds: string[] | null;
  projectId: string | null;
  allowDelegation: boolean;
  allows: {
    edits: boolean;
    commands: boolean;
    web: boolean;
    draftPr: boolean;
    repositories: string[] | null;
  };
  createdBy: string;
  createdAt: string;
  /** The requester's runs under it now: they go back for approval when it's taken back. */
  waiting: number;
}

export interface Grant {
  id: string;
  agentId: string;
  text: string;
  expiresAt: string | null;
  createdBy: string;
  createdAt: string;
}

/** Access given through an owner ask. */
export interface AccessGrant {
  id: string;
  agentId: string;
  requesterId: string;
  access: Rec;
  scope: string;
  expiresAt: string | null;
  createdAt: string;
}

export interface AccessSettings {
  othersReach: "folder" | "computer";
  managersAnswer: boolean;
  messageTeammates: "confirm" | "on" | "off";
  postElsewhere: "confirm" | "on" | "off";
}

/** The part of a configuration clients see. */
export interface ConfigSnapshot {
  runtime: string;
  model: string;
  accessLevel: string;
  template: string;
  skills: string[];
  mcpServers: string[];
  instructions: string;
}

/** What a version also carries, to put an agent back as it was. */
export interface ConfigExtras {
  commandGroups: string[];
  web: boolean;
  permissionMode: string;
  examples: Example[];
  tools: Rec;
}

export interface Example {
  request: string;
  outcome: string;
}

export interface ConfigVersion {
  id: string;
  agentId: string;
  version: number;
  summary: string;
  publishedBy: string;
  publishedAt: string;
  changes: string[];
  evaluation: { passed: number; total: number; override: string | null } | null;
  config: ConfigSnapshot;
  extras: ConfigExtras;
}

export interface EvalCheck {
  kind: string;
  value: string;
}

export interface EvalCase {
  id: string;
  name: string;
  prompt: string;
  checks: EvalCheck[];
  required: boolean;
}

export interface EvalResult {
  caseId: string;
  status: string;
  regression: boolean;
  checks: { check: EvalCheck; passed: boolean }[];
  output: string | null;
  reviewedBy: string | null;
  reviewNote: string | null;
}

export interface EvalRun {
  id: string;
  agentId: string;
  status: string;
  createdAt: string;
  /** The configuration it ran on, to tell whether it still applies. */
  configKey: string;
  /** The cases as they were when it started. */
  cases: EvalCase[];
  results: EvalResult[];
}

export interface Transfer {
  id: string;
  agentId: string;
  workspaceId: string;
  fromMemberId: string | null;
  toKind: "workspace" | "member";
  toMemberId: string | null;
  createdAt: string;
  status: "pending" | "accepted" | "declined" | "cancelled";
}

export interface GovernanceStore {
  approvers: BackupApprover[];
  policies: AccessPolicy[];
  grants: Grant[];
  accessGrants: AccessGrant[];
  access: Map<string, AccessSettings>;
  versions: ConfigVersion[];
  cases: Map<string, EvalCase[]>;
  runs: EvalRun[];
  transfers: Transfer[];
}

const stores = new WeakMap<State, GovernanceStore>();

export function governanceStore(state: State): GovernanceStore {
  let s = stores.get(state);
  if (!s) {
    s = {
      approvers: [],
      policies: [],
      grants: [],
      accessGrants: [],
      access: new Map(),
      versions: [],
      cases: new Map(),
      runs: [],
      transfers: [],
    };
    stores.set(state, s);
  }
  return s;
}

onAgentsForgotten((state, ids) => {
  const s = stores.get(state);
  if (!s) return;
  const keep = <T extends { agentId: string }>(list: T[]) =>
    list.filter((x) => !ids.has(x.agentId));
  s.approvers = keep(s.approvers);
  s.policies = keep(s.policies);
  s.grants = keep(s.grants);
  s.accessGrants = keep(s.accessGrants);
  s.versions = keep(s.versions);
  s.runs = keep(s.runs);
  s.transfers = keep(s.transfers);
  for (const id of ids) {
    s.access.delete(id);
    s.cases.delete(id);
  }
});

export const DEFAULT_ACCESS: AccessSettings = {
  othersReach: "folder",
  managersAnswer: false,
  messageTeammates: "confirm",
  postElsewhere: "confirm",
};

export function accessSettingsOf(state: State, agentId: string): AccessSettings {
  return governanceStore(state).access.get(agentId) ?? { ...DEFAULT_ACCESS };
}

/** Whether an agent's managers may answer owner asks along with its owner. */
export function managersAnswer(state: State, agentId: string): boolean {
  return accessSettingsOf(state, agentId).managersAnswer;
}

/** Access given through an owner ask being allowed (kept until it ends or is taken back). */
export function addAccessGrant(
  state: State,
  fields: Omit<AccessGrant, "id" | "createdAt"> & { createdAt?: string },
): AccessGrant {
  const grant: AccessGrant = {
    createdAt: new Date().toISOString(),
    ...fields,
    id: `access-${(state.nextId += 1)}`,
  };
  governanceStore(state).accessGrants.push(grant);
  return grant;
}

/** A permission in words given from a capability request's card. */
export function addGrant(
  state: State,
  fields: Pick<Grant, "agentId" | "text" | "expiresAt" | "createdBy">,
): Grant {
  const grant: Grant = {
    ...fields,
    id: `grant-${(state.nextId += 1)}`,
    createdAt: new Date().toISOString(),
  };
  governanceStore(state).grants.push(grant);
  return grant;
}

// ---- Who may ----

/** An agent of the viewer's workspace; another person's stand-in is as good as not there. */
export function agentFor(state: State, at: InWorkspace, id: string | undefined): MemberRec {
  const agent = agentOf(state, at, id);
  if (!seenBy(agent, at.me.id)) throw new HttpError(404, "That agent isn't here.");
  return agent;
}

export const owner = (state: State, agent: MemberRec) =>
  state.members.find((m) => m.id === ownerOf(agent));

/** Deciding as its owner: its owner while it has one, or a workspace owner of a workspace agent. */
export function decidesAsOwner(agent: MemberRec, me: MemberRec): boolean {
  const info = agentInfo(agent);
  if (info.ownerMemberId === me.id && !info.needsOwnerSince) return true;
  return isWorkspaceAgent(agent) && me.role === "owner";
}

export function requireDecidesAsOwner(
  state: State,
  agent: MemberRec,
  me: MemberRec,
  doing: string,
): void {
  if (decidesAsOwner(agent, me)) return;
  const info = agentInfo(agent);
  const who = isWorkspaceAgent(agent)
    ? "workspace owners"
    : info.needsOwnerSince
      ? "whoever takes it over"
      : firstName(owner(state, agent));
  throw new HttpError(403, `Only ${who} can ${doing}.`);
}

/**
 * Acting on its ownership (maintainers, handing it over): its owner while it has one; for a
 * workspace agent or one that needs an owner, workspace owners and its maintainers.
 */
export function mayActOnOwnership(agent: MemberRec, me: MemberRec): boolean {
  const info = agentInfo(agent);
  if (info.ownerMemberId === me.id && !info.needsOwnerSince) return true;
  if (!isWorkspaceAgent(agent)) return false;
  return me.role === "owner" || maintainersOf(agent).includes(me.id);
}

export function maintainersOf(agent: MemberRec): string[] {
  const list = agentInfo(agent).maintainers;
  return Array.isArray(list) ? list.filter((x): x is string => typeof x === "string") : [];
}

export function sharesOf(agent: MemberRec): { memberId: string; permission: string }[] {
  const list = agentInfo(agent).shares;
  return Array.isArray(list)
    ? list.flatMap((s) =>
        isRec(s) && typeof s.memberId === "string"
          ? [{ memberId: s.memberId, permission: s.permission === "manage" ? "manage" : "use" }]
          : [],
      )
    : [];
}

/** People an agent is shared with beyond its owner: everyone, or those in its shares. */
export function usersOf(state: State, agent: MemberRec): MemberRec[] {
  const info = agentInfo(agent);
  const humans = state.members.filter(
    (m) =>
      m.workspaceId === agent.workspaceId &&
      m.kind === "human" &&
      !m.removedAt &&
      m.id !== ownerOf(agent),
  );
  if (info.shareMode === "everyone") return humans;
  if (info.shareMode !== "people") return [];
  const ids = new Set(sharesOf(agent).map((s) => s.memberId));
  return humans.filter((m) => ids.has(m.id));
}

/** A person of the agent's workspace (not an agent, not gone); 400 otherwise. */
export function personIn(state: State, workspaceId: string, id: unknown, what: string): MemberRec {
  const m =
    typeof id === "string"
      ? state.members.find(
          (x) => x.id === id && x.workspaceId === workspaceId && x.kind === "human" && !x.removedAt,
        )
      : undefined;
  if (!m) throw new HttpError(400, `Choose ${what} from this workspace.`);
  return m;
}

/** Whether a computer is marked as the workspace's. */
export const isWorkspaceComputer = (g: GatewayRec | undefined) =>
  (g as (GatewayRec & { workspace?: boolean }) | undefined)?.workspace === true;

/** Tells every client of the workspace about an agent's record. */
export function agentChanged(realtime: Realtime, agent: MemberRec): ReturnType<typeof memberView> {
  const view = memberView(agent);
  realtime.broadcast(agent.workspaceId, { type: "member.updated", member: view });
  return view;
}

/** An ISO time from a body field; 400 with `message` for anything else. */
export function isoTime(value: unknown, message: string): string {
  if (typeof value === "string" && !Number.isNaN(Date.parse(value))) {
    return new Date(value).toISOString();
  }
  throw new HttpError(400, message);
}

export const isFuture = (iso: string | null) => iso === null || Date.parse(iso) > Date.now();
