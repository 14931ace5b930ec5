// The status reporters client: list, create, read, update and "look now".
import { useMemo } from "react";
import type { Api } from "../../../lib/api/client";
import { seg } from "../../../lib/api/request";
import type { Member } from "../../../lib/api/types";
import { useWorkspace } from "../../../lib/live";

/** Who may ask a reporter besides its owner. */
export type Askers = "people" | "rooms" | "workspace";

/** A folder it reports on, as saved. */
export interface Project {
  id: string;
  name: string;
  path: string;
  /** Notes files inside the folder the owner pinned, relative to it. */
  notes: string[];
  /** Notes files it must not use. */
  exclude: string[];
}

/** A folder as it is sent. */
export type ProjectFields = Omit<Project, "id">;

export interface RepoLook {
  path: string;
  branch: string | null;
  /** Newest first. */
  commits: { subject: string }[];
  changes: { staged: number; modified: number; untracked: number };
}

export interface NotesLook {
  file: string;
  /** Found by the look rather than pinned. */
  auto: boolean;
  open: number;
  done: number;
}

/** What one look found in one folder. */
export interface Snapshot {
  /** The folder itself is a git repository. */
  isRepo: boolean;
  /** Most active first. */
  repos: RepoLook[];
  /** Further repositories found but not described. */
  quietRepos: unknown[];
  skipped: string[];
  notes: NotesLook[];
}

export interface SnapshotEntry {
  projectId: string;
  collectedAt: string;
  /** Absent when the look failed. */
  snapshot: Snapshot | null;
  error: string | null;
}

export interface AlwaysOnOption {
  enabled: boolean;
  /** None when the owner has no always-on computer. */
  computer: { name: string; online: boolean } | null;
}

export interface StatusReporter {
  agentId: string;
  enabled: boolean;
  /** The viewer may ask it. */
  canAsk: boolean;
  askers: Askers;
  askerMembers: string[];
  askerRooms: string[];
  projects: Project[];
  refreshMinutes: number;
  snapshots: SnapshotEntry[];
  /** Its computer's gateway can run status reporters. */
  gatewayReady: boolean;
  /** Absent when the option does not apply. */
  alwaysOn: AlwaysOnOption | null;
}

export interface AskersFields {
  askers: Askers;
  askerMembers: string[];
  askerRooms: string[];
}

export interface NewStatusReporter extends AskersFields {
  name: string;
  gatewayId: string;
  projects: ProjectFields[];
  refreshMinutes: number;
}

/** One group of fields per update. */
export type ReporterUpdate =
  | { enabled: boolean }
  | { useAlwaysOn: boolean }
  | { projects: ProjectFields[]; refreshMinutes?: number }
  | AskersFields;

type Rec = Record<string, unknown>;
const rec = (v: unknown): Rec => (v && typeof v === "object" ? (v as Rec) : {});
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const str = (v: unknown, fallback = "") => (typeof v === "string" ? v : fallback);
const strs = (v: unknown) => list(v).filter((x): x is string => typeof x === "string");
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

const ASKERS: readonly Askers[] = ["people", "rooms", "workspace"];

function snapshotOf(v: unknown): Snapshot | null {
  if (!v || typeof v !== "object") return null;
  const s = rec(v);
  return {
    isRepo: s.isRepo === true,
    repos: list(s.repos).map((r) => {
      const repo = rec(r);
      const changes = rec(repo.changes);
      return {
        path: str(repo.path),
        branch: typeof repo.branch === "string" && repo.branch ? repo.branch : null,
        commits: list(repo.commits).map((c) => ({ subject: str(rec(c).subject) })),
        changes: {
          staged: num(changes.staged),
          modified: num(changes.modified),
          untracked: num(changes.untracked),
        },
      };
    }),
    quietRepos: list(s.quietRepos),
    skipped: strs(s.skipped),
    notes: list(s.notes).map((n) => {
      const note = rec(n);
      return {
        file: str(note.file),
        auto: note.auto === true,
        open: num(note.open),
        done: num(note.done),
      };
    }),
  };
}

/** A premade job's always-on option; null when it isn't offered. */
export function alwaysOnOf(v: unknown): AlwaysOnOption | null {
  if (!v || typeof v !== "object") return null;
  const alwaysOn = rec(v);
  const computer = alwaysOn.computer ? rec(alwaysOn.computer) : null;
  return {
    enabled: alwaysOn.enabled === true,
    computer: computer && { name: str(computer.name), online: computer.online === true },
  };
}

/** The agent member a premade job's creation answered with. */
export function createdMember(answer: unknown): Member {
  const member = rec(answer).member;
  // An answer without the agent isn't a creation the page can show.
  if (typeof rec(member).id !== "string") throw new Error(CREATE_FAILED);
  return member as Member;
}

/** A reporter record with the defaults for whatever the server left out. */
export function reporterOf(v: unknown): StatusReporter {
  const r = rec(v);
  return {
    agentId: str(r.agentId),
    enabled: r.enabled !== false,
    canAsk: r.canAsk === true,
    askers: ASKERS.includes(r.askers as Askers) ? (r.askers as Askers) : "people",
    askerMembers: strs(r.askerMembers),
    askerRooms: strs(r.askerRooms),
    projects: list(r.projects).map((p) => {
      const project = rec(p);
      return {
        id: str(project.id),
        name: str(project.name),
        path: str(project.path),
        notes: strs(project.notes),
        exclude: strs(project.exclude),
      };
    }),
    refreshMinutes: num(r.refreshMinutes) || 60,
    snapshots: list(r.snapshots).map((e) => {
      const entry = rec(e);
      return {
        projectId: str(entry.projectId),
        collectedAt: str(entry.collectedAt),
        snapshot: snapshotOf(entry.snapshot),
        error: typeof entry.error === "string" && entry.error ? entry.error : null,
      };
    }),
    gatewayReady: r.gatewayReady !== false,
    alwaysOn: alwaysOnOf(r.alwaysOn),
  };
}

export const CREATE_FAILED = "Couldn't create it.";

export type ReportersClient = ReturnType<typeof reportersClient>;

export function reportersClient(api: Pick<Api, "call">) {
  const one = (agentId: string) => `/api/status-reporters/${seg(agentId)}`;
  return {
    /** The status reporters the viewer can see. */
    list: async () => list(await api.call<unknown>("GET", "/api/status-reporters")).map(reporterOf),
    /** Answers the new agent member. */
    create: async (fields: NewStatusReporter) =>
      createdMember(await api.call<unknown>("POST", "/api/status-reporters", fields)),
    get: async (agentId: string) => reporterOf(await api.call<unknown>("GET", one(agentId))),
    update: async (agentId: string, fields: ReporterUpdate) =>
      reporterOf(await api.call<unknown>("PUT", one(agentId), fields)),
    /** True when its computer was asked to look now. */
    refresh: async (agentId: string) =>
      rec(await api.call<unknown>("POST", `${one(agentId)}/refresh`)).asked === true,
  };
}

/** The reporters client of the current account and workspace. */
export function useReportersClient(): ReportersClient {
  const { api } = useWorkspace();
  return useMemo(() => reportersClient(api), [api]);
}
