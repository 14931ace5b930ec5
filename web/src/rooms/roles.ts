// Who may do what to a room: archive, move and delete it, and remove the people and agents in it.
import { hasFeature } from "../lib/api/features";
import type { Conversation, Member, Workspace } from "../lib/live";

/** A private room's agent with when it may read from and who brought it in. */
export interface RoomAgent {
  memberId: string;
  /** ISO time from which the agent may read; null for everything. */
  visibleFrom?: string | null;
  addedBy?: string | null;
}

/** The room fields this area reads beyond the live record's. */
export type Room = Conversation & {
  createdAt?: string | null;
  autoJoin?: boolean;
  icon?: string;
  color?: string | null;
  guideline?: unknown;
};

export function roomOf(c: Conversation): Room {
  return c as Room;
}

export function roomAgents(c: Conversation): RoomAgent[] {
  const list = (c as { agents?: unknown }).agents;
  return Array.isArray(list)
    ? list.filter((a): a is RoomAgent => !!a && typeof (a as RoomAgent).memberId === "string")
    : [];
}

export function isWorkspaceOwner(me: Pick<Member, "role"> | null | undefined): boolean {
  return me?.role === "owner";
}

/** Archive, restore, move and delete: the feature is on, the room is ordinary, and it is yours or you own the workspace. */
export function canManageRoom(
  room: Conversation,
  me: Pick<Member, "id" | "role"> | null | undefined,
  workspace: Workspace | null | undefined,
): boolean {
  if (!me || room.kind !== "room" || room.purpose) return false;
  if (!hasFeature(workspace, "room-archive")) return false;
  return room.createdBy === me.id || isWorkspaceOwner(me);
}

/** The room's creator and workspace owners remove people. */
export function removesPeople(
  room: Conversation,
  me: Pick<Member, "id" | "role"> | null | undefined,
): boolean {
  return !!me && (room.createdBy === me.id || isWorkspaceOwner(me));
}

/** Nobody removes themselves: they leave. */
export function canRemovePerson(
  room: Conversation,
  me: Pick<Member, "id" | "role"> | null | undefined,
  personId: string,
): boolean {
  return !!me && personId !== me.id && removesPeople(room, me);
}

/** An agent goes by whoever added it, the room's creator or a workspace owner. */
export function canRemoveAgent(
  room: Conversation,
  me: Pick<Member, "id" | "role"> | null | undefined,
  agent: RoomAgent,
): boolean {
  if (!me) return false;
  return agent.addedBy === me.id || room.createdBy === me.id || isWorkspaceOwner(me);
}
