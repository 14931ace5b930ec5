// What the server says about projects.
import type { AppRepositoriesRecord, RepositoryGithubRule } from "../../integrations/github/client";

export type Visibility = "private" | "listed";
export type ProjectRole = "maintainer" | "member";
export type StatusKind = "todo" | "doing" | "blocked" | "review" | "done";

export interface ProjectSummary {
  id: string;
  name: string;
  description: string;
  visibility: Visibility;
  state: "active" | "archived";
  /** Null: the project is only listed to the viewer. */
  myRole: ProjectRole | null;
  key: string | null;
  /** The open tasks the viewer may see; null (or absent) when only listed to them. */
  openTasks?: number | null;
}

export type GithubRule = RepositoryGithubRule;

export interface ProjectRepository {
  id: string;
  remoteKey: string;
  remoteUrl: string;
  defaultBranch: string;
  provider: string;
  github: { installationId: number | null; agentId: string | null; rules: GithubRule[] } | null;
}

export interface ProjectStatus {
  id: string;
  name: string;
  kind: StatusKind;
  builtIn: boolean;
  position: number;
}

export interface ProjectDetail extends ProjectSummary {
  members: { memberId: string; role: ProjectRole }[];
  agentIds: string[];
  rooms: { roomId: string; name: string; shared: boolean }[];
  otherRooms: number;
  repositories: ProjectRepository[];
  statuses: ProjectStatus[];
}

/** A project answer: a detail when it lists members, else a summary. */
export type ProjectAnswer = ProjectSummary | ProjectDetail;

export type AppRepositories = AppRepositoriesRecord;
export type AppRepository = AppRepositoriesRecord["repositories"][number];

export type GitEvent =
  "branch" | "draft" | "ready" | "changes" | "merged" | "closed" | "approved" | "pushed";

export interface GitAutomation {
  id: string;
  name: string;
  agentId: string;
  roomName: string;
  paused: boolean;
  wontRun: string | null;
  canEdit: boolean;
}

export interface GitConfig {
  enabled: boolean;
  canEdit: boolean;
  rules: Partial<Record<GitEvent, string | null>>;
  thenRun: Partial<Record<GitEvent, string | null>>;
  mergeInto: "default" | "any";
  brackets: boolean;
  closingWords: boolean;
  automations: GitAutomation[];
  people: { memberId: string; login: string | null; confirmed: boolean }[];
  log: {
    id: string;
    said: string;
    did: string;
    held: boolean;
    actorId: string | null;
    actorLogin: string | null;
    at: string;
  }[];
}
