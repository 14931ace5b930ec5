// For the benchmarks only: fills a workspace with thousands of members and conversations in
// one request. The people have no sign-in of their own (nobody signs in as them), which keeps
// the seeding fast; every conversation includes the viewer.
import { HttpError, field } from "./http.ts";
import { memberRecord, newId, type ConversationRec, type MemberRec, type State } from "./state.ts";

interface Person {
  name: string;
  handle: string;
  title?: string;
  email?: string;
  pronouns?: string;
  role?: "owner" | "member";
}
interface Agent {
  name: string;
  handle: string;
  purpose?: string;
  ownerHandle: string;
}
interface Room {
  name: string;
  topic?: string;
  members?: string[];
}
interface Dm {
  members: string[];
  agents?: string[];
}

const list = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);
const CREATED = "2024-12-30T09:00:00.000Z";

/**
 * `{workspaceId?, viewer: email, people: [{name, handle, title?, email?, pronouns?, role?}], agents: [{name, handle,
 * purpose?, ownerHandle}], rooms: [{name, topic?, members: [handle]}], dms: [{members:
 * [handle], agents?: [handle]}]}`; answers how many of each were added.
 */
export function benchWorkspace(st: State, body: unknown) {
  const workspaceId = (field(body, "workspaceId") as string | undefined) || "w-atlas";
  const ws = st.workspaces.find((w) => w.id === workspaceId);
  if (!ws) throw new HttpError(404, "No such workspace.");
  const email = String(field(body, "viewer") ?? "").toLowerCase();
  const user = st.users.find((u) => u.email === email);
  const viewer = st.members.find((m) => m.workspaceId === ws.id && !!user && m.userId === user.id);
  if (!viewer) throw new HttpError(404, "No such viewer in that workspace.");

  const byHandle = new Map<string, MemberRec>();
  for (const m of st.members) if (m.workspaceId === ws.id) byHandle.set(m.handle, m);
  type NewMember = Pick<MemberRec, "kind" | "displayName" | "handle" | "role"> & Partial<MemberRec>;
  const add = (m: NewMember) => {
    if (!m.handle || byHandle.has(m.handle)) throw new HttpError(400, `@${m.handle} is taken.`);
    const member = memberRecord(st, { workspaceId: ws.id, ...m });
    st.members.push(member);
    byHandle.set(member.handle, member);
    return member;
  };
  const people = list<Person>(field(body, "people")).map((p) =>
    add({
      kind: "human",
      displayName: p.name,
      handle: p.handle,
      role: p.role === "owner" ? "owner" : "member",
      title: p.title ?? "",
      email: p.email ?? "",
      pronouns: p.pronouns ?? "",
      joinedAt: CREATED,
    }),
  );
  const member = (handle: string) => {
    const m = byHandle.get(handle);
    if (!m) throw new HttpError(400, `No member @${handle}.`);
    return m;
  };
  const agents = list<Agent>(field(body, "agents")).map((a) =>
    add({
      kind: "agent",
      displayName: a.name,
      handle: a.handle,
      role: "agent",
      agent: {
        ownerMemberId: member(a.ownerHandle).id,
        ownership: "personal",
        purpose: a.purpose ?? "",
        shareMode: "everyone",
        shares: [],
        maintainers: [],
        gatewayId: null,
        runtime: "claude-code",
        pausedAt: null,
      },
    }),
  );
  const conversation = (
    kind: "room" | "dm",
    handles: string[],
    extra: Partial<ConversationRec>,
  ): ConversationRec => {
    const c: ConversationRec = {
      id: newId(st, kind === "room" ? "r" : "d"),
      workspaceId: ws.id,
      kind,
      topic: "",
      icon: null,
      color: null,
      private: kind === "dm",
      memberIds: [viewer.id, ...handles.map((h) => member(h).id)],
      observerIds: [],
      archivedAt: null,
      createdBy: viewer.id,
      createdAt: CREATED,
      reads: {},
      ...extra,
    };
    st.conversations.push(c);
    return c;
  };
  const rooms = list<Room>(field(body, "rooms")).map((r) =>
    conversation("room", r.members ?? [], { name: r.name, topic: r.topic ?? "" }),
  );
  const dms = list<Dm>(field(body, "dms")).map((d) =>
    conversation("dm", d.members, {
      agents: (d.agents ?? []).map((h) => ({
        memberId: member(h).id,
        visibleFrom: null,
        addedBy: viewer.id,
      })),
    }),
  );
  return { people: people.length, agents: agents.length, rooms: rooms.length, dms: dms.length };
}
