// The audit trail's words and paging: who did what, said as a line, and pages of 50 joined
// without losing or repeating events that share a time at a page's end.
import { dayDiff, stampWithTime, toDate, usTime } from "../../lib/dates";

export interface AuditEvent {
  id: string;
  at: string;
  action: string;
  actorKind: string;
  actorId: string | null;
  agentId: string | null;
  requesterId: string | null;
}

export interface PauseState {
  workspacePausedAt: string | null;
  pausedAgentIds: string[];
}

export const AUDIT_PAGE = 50;

export const ACTION_PHRASES: Readonly<Record<string, string>> = {
  "run.approved": "approved a run",
  "run.declined": "declined a run",
  "run.cancelled": "stopped a run",
  "run.sent_back_for_approval": "sent a run back for approval",
  "run.refused_at_start": "refused a run as it was about to start",
  "run.stopped_sharing_taken_back": "stopped a run: sharing taken back",
  "run.stopped_policy_taken_back": "stopped a run: advance approval taken back",
  "run.stopped_access_taken_back": "stopped a run: access taken back",
  "run.stopped_agent_removed": "stopped a run: agent taken out of the conversation",
  "run.stopped_requester_removed": "stopped a run: its person left the room",
  "run.stopped_conversation_closed": "stopped a run: its conversation was archived or deleted",
  "conversation.archived": "archived a group direct message",
  "conversation.restored": "restored a group direct message",
  "conversation.deleted": "deleted a group direct message",
  "agent.sharing_changed": "changed an agent's sharing",
  "agent.paused": "paused an agent",
  "agent.resumed": "resumed an agent",
  "workspace.paused": "paused the workspace",
  "workspace.resumed": "resumed the workspace",
  "todo.paused": "paused a to-do's agent work",
  "todo.resumed": "resumed a to-do's agent work",
  "backup_approver.added": "named a backup approver",
  "backup_approver.removed": "removed a backup approver",
  "access_policy.created": "approved someone in advance",
  "access_policy.changed": "changed an advance approval",
  "access_policy.revoked": "took back an advance approval",
  "access_grant.created": "granted access",
  "access_grant.revoked": "took back access",
  "memory.scope_changed": "changed who a memory is for",
  "project.created": "created a project",
  "project.changed": "changed a project",
  "project.member_set": "changed a project's people",
  "project.member_removed": "removed someone from a project",
  "project.repository_added": "added a repository",
  "project.repository_removed": "removed a repository",
  "project.room_linked": "linked a room to a project",
  "project.room_unlinked": "unlinked a room from a project",
  "project.agent_added": "added an agent to a project",
  "project.agent_removed": "took an agent out of a project",
};

/** The action as words; an action this version doesn't know shows its key. */
export function actionPhrase(action: string): string {
  return Object.hasOwn(ACTION_PHRASES, action) ? ACTION_PHRASES[action]! : action;
}

/** What the trail knows of a member: their name, and whether they left. */
export interface Named {
  displayName: string;
  removedAt?: string | null;
}

export type MemberLookup = (id: string) => Named | undefined;

function personName(id: string | null, lookup: MemberLookup): string {
  if (!id) return "Someone";
  const member = lookup(id);
  if (!member || member.removedAt) return "Someone who left";
  return member.displayName;
}

/** "Pellmora" for the system, else the person's name, "Someone who left" or "Someone". */
export function actorName(event: AuditEvent, lookup: MemberLookup): string {
  return event.actorKind === "system" ? "Pellmora" : personName(event.actorId, lookup);
}

/** "Today, 10:42 AM", "Yesterday, 6:15 PM", else "Nov 18 at 9:05 AM". */
export function auditStamp(at: string, now: Date = new Date()): string {
  const d = toDate(at);
  if (!d) return "";
  const diff = dayDiff(d, now);
  if (diff === 0) return `Today, ${usTime(d)}`;
  if (diff === 1) return `Yesterday, ${usTime(d)}`;
  return stampWithTime(d, now);
}

/** The line under an event: its time, the agent, and whom it was for when not the actor. */
export function auditDetail(event: AuditEvent, lookup: MemberLookup, now?: Date): string {
  const parts = [auditStamp(event.at, now)];
  const agent = event.agentId ? lookup(event.agentId) : undefined;
  if (agent) parts.push(agent.displayName);
  if (event.requesterId && event.requesterId !== event.actorId) {
    parts.push(`for ${personName(event.requesterId, lookup)}`);
  }
  return parts.join(" · ");
}

/**
 * Where the next page starts: just after the last event's time, since the server answers
 * strictly before it and events sharing that time may not all have come yet.
 */
export function olderBefore(events: readonly AuditEvent[]): string | null {
  const last = events.at(-1);
  const ms = last ? Date.parse(last.at) : NaN;
  return Number.isNaN(ms) ? null : new Date(ms + 1).toISOString();
}

export interface Trail {
  events: AuditEvent[];
  /** Whether "Older" is offered. */
  more: boolean;
}

/**
 * Adds a page to what is shown, dropping events already there. "Older" stays while pages come
 * full and bring something new; a page that repeats only what is shown ends it.
 */
export function mergePage(
  shown: readonly AuditEvent[],
  page: readonly AuditEvent[],
  limit = AUDIT_PAGE,
): Trail {
  const ids = new Set(shown.map((e) => e.id));
  const fresh = page.filter((e) => !ids.has(e.id) && ids.add(e.id));
  return { events: [...shown, ...fresh], more: page.length >= limit && fresh.length > 0 };
}

/** The events of an answer that carry an id, a time and an action. */
export function parseEvents(answer: unknown): AuditEvent[] {
  const list = (answer as { events?: unknown } | null)?.events;
  if (!Array.isArray(list)) return [];
  return list.filter(
    (e): e is AuditEvent =>
      !!e &&
      typeof e === "object" &&
      typeof (e as AuditEvent).id === "string" &&
      typeof (e as AuditEvent).at === "string" &&
      typeof (e as AuditEvent).action === "string",
  );
}
