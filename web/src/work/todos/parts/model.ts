// The to-do record as these views read it. The store's own types replace this once they land.
import type { Todo as BaseTodo } from "../../../lib/api/types";
import type { PlanItem, Priority, Recurrence } from "../client";
import { assigneesOf } from "../rules";

export type { PlanItem, Priority };
export type AgentState = "none" | "working" | "subtasks" | "review" | "blocked" | "plan" | "failed";

export interface TodoLink {
  id: string;
  title: string;
  status: "open" | "done";
  doerId?: string | null;
  visible?: boolean;
}

export interface TodoAgent {
  memberId: string;
  state: AgentState;
  run?: {
    status?: string;
    waitReason?: string | null;
    position?: number | null;
    permissions?: number | unknown[];
  } | null;
  handedBy?: string | null;
  summary?: string | null;
  blocker?: string | null;
  needs?: string | null;
  finish?: "review" | "close";
  report?: "thread" | "chat";
  reportRoomId?: string | null;
  reportThreadId?: string | null;
}

export interface TodoSource {
  roomId?: string | null;
  messageId?: string | null;
  parentId?: string | null;
  authorId?: string | null;
  excerpt?: string | null;
  deleted?: boolean;
}

export interface TodoRecord extends BaseTodo {
  notes?: string | null;
  completedAt?: string | null;
  ownerId?: string;
  assigneeId?: string | null;
  assigneeIds?: string[];
  parentId?: string | null;
  suggestion?: string | null;
  suggestedBy?: string | null;
  dueAt?: string | null;
  allDay?: boolean;
  remindAt?: string | null;
  recurrence?: Recurrence | null;
  autoStart?: boolean;
  priority?: Priority;
  labels?: string[];
  position?: number | null;
  createdAt?: string;
  updatedAt?: string;
  unread?: boolean;
  source?: TodoSource | null;
  visibility?: "private" | "project";
  subtasks?: { total: number; done: number; blocked?: number } | null;
  dependsOn?: TodoLink[];
  blocking?: TodoLink[];
  agent?: TodoAgent | null;
  agentPausedAt?: string | null;
  plan?: { items: PlanItem[]; note?: string | null } | null;
  stage?: string;
  blocked?: { onMemberId?: string | null } | null;
  planning?: { state?: string } | null;
}

export interface TodoEvent {
  id: string;
  kind: string;
  authorId?: string | null;
  forId?: string | null;
  body?: string | null;
  createdAt: string;
}

export interface Evidence {
  id: string;
  authorId?: string | null;
  createdAt: string;
  summary?: string | null;
  verification?: string | null;
  limitations?: string | null;
  decisions?: string | null;
  openQuestions?: string | null;
  nextSteps?: string | null;
  prUrl?: string | null;
  baseCommit?: string | null;
  headCommit?: string | null;
  changedFiles?: string[];
}

export interface Attempt {
  messageId: string;
  number: number;
  agentId?: string | null;
  kind?: string;
  requestedBy?: string | null;
  run?: { status?: string } | null;
  delegated?: number;
  createdAt: string;
}

export interface WorkingCopy {
  id: string;
  status: string;
  agentId?: string | null;
  computerName?: string | null;
  branch?: string | null;
  baseRef?: string | null;
  baseCommit?: string | null;
  headCommit?: string | null;
  changedFiles?: string[];
  uncommitted?: number;
  overlaps?: { taskId: string; title?: string | null; files: string[] }[];
  note?: string | null;
  canRemove?: boolean;
}

export interface GitHubLink {
  repository: string;
  issueNumber?: number | null;
  issueUrl?: string | null;
  prNumber?: number | null;
  prUrl?: string | null;
  prState?: "draft" | "open" | "merged" | "closed" | null;
  reviewState?: "approved" | "changes_requested" | "commented" | null;
  actions?: { status: string; error?: string | null }[];
}

export interface Usage {
  runs: number;
  delegatedRuns?: number;
  seconds?: number | null;
  costUsd?: number | null;
  estimatedRuns?: number;
  unpricedRuns?: number;
  hiddenCostRuns?: number;
  byRequester?: { memberId: string }[];
  bySponsor?: { memberId: string; runs: number }[];
}

export interface TodoDetail {
  todo: TodoRecord;
  events: TodoEvent[];
  subtasks: TodoRecord[];
  runs?: { id: string; status?: string }[];
  evidence?: Evidence[];
  attempts?: Attempt[];
  worktrees?: WorkingCopy[];
  github?: GitHubLink | null;
  usage?: Usage | null;
}

/** The first doer, when anybody is assigned. */
export const assigneeOf = (todo: TodoRecord): string | null => assigneesOf(todo)[0] ?? null;

/** The doer: the assignee, else the owner. */
export function doerOf(todo: TodoRecord): string | null {
  return assigneeOf(todo) ?? todo.ownerId ?? null;
}

export { isPendingSuggestion as isPending } from "../rules";
