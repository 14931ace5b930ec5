// Commands on the room itself: /topic, /rename, /invite, /leave and /pin.
import { firstName } from "../../lib/live";
import type { Conversation } from "../../lib/api/types";
import { mentionOf, tokenize } from "../index";
import type { CommandEnvironment, EnvMember, Outcome, RunnerDeps } from "../types";
import {
  agentRefusal,
  charCount,
  command,
  DONE,
  errorOutcome,
  fail,
  isRecord,
  nothingAfter,
  ok,
  toastWithUndo,
} from "./shared";

const ROOMS = ["room"] as const;

/** Puts a changed room into the live store. */
function keep(deps: RunnerDeps, answer: unknown): void {
  if (isRecord(answer) && typeof answer.id === "string") {
    deps.upsertConversation(answer as Conversation);
  }
}

async function updateRoom(deps: RunnerDeps, fields: Record<string, string>) {
  keep(deps, await deps.api.updateRoom(deps.conversation.id, fields));
}

export function readTopic(args: string) {
  const text = args.trim().replace(/\s+/g, " ");
  if (!text) return fail<string>("What's it about? /topic Launch planning");
  if (charCount(text) > 80) return fail<string>("A topic is up to 80 characters.");
  return ok(text);
}

const topic = command<string>({
  name: "topic",
  aliases: [],
  group: "messages",
  description: "Set this room's topic",
  args: [{ name: "text", optional: false }],
  examples: [],
  icon: "tag",
  places: ROOMS,
  read: readTopic,
  run: async (text, deps) => {
    const before = typeof deps.conversation.topic === "string" ? deps.conversation.topic : "";
    await updateRoom(deps, { topic: text });
    toastWithUndo(deps, "Topic set.", () => updateRoom(deps, { topic: before }), true);
    return DONE;
  },
});

const ROOM_NAME = /^[a-z0-9][a-z0-9-]{0,39}$/;

export function readRename(args: string) {
  const name = args.trim().toLowerCase().replace(/^#/, "").trim().replace(/\s+/g, "-");
  if (!name) return fail<string>("To what? /rename launch-planning");
  if (!ROOM_NAME.test(name)) {
    return fail<string>("Room names are lowercase letters, numbers and dashes, up to 40.");
  }
  return ok(name);
}

const rename = command<string>({
  name: "rename",
  aliases: [],
  group: "messages",
  description: "Rename this room",
  args: [{ name: "name", optional: false }],
  examples: [],
  icon: "pencil",
  places: ROOMS,
  read: readRename,
  run: async (name, deps) => {
    const before = deps.conversation.name ?? "";
    await updateRoom(deps, { name });
    toastWithUndo(deps, `Renamed to #${name}.`, () => updateRoom(deps, { name: before }), true);
    return DONE;
  },
});

export function readInvite(args: string, env: CommandEnvironment) {
  const tokens = tokenize(args);
  if (tokens.length === 0) return fail<EnvMember[]>("Who? /invite @nelka @joren");
  const named: EnvMember[] = [];
  for (const token of tokens) {
    const read = mentionOf(token, env);
    if (!read) return fail<EnvMember[]>("Name people with @: /invite @nelka @joren");
    if (!read.ok) return fail<EnvMember[]>(read.error);
    const member = read.member;
    if (member.kind === "agent" && !env.privateRoom) {
      return fail<EnvMember[]>(
        `@${member.handle} is an agent: agents don't join rooms, they're mentioned.`,
      );
    }
    if (!named.some((m) => m.id === member.id)) named.push(member);
  }
  return ok(named);
}

const SCOPES = [
  { id: "recent", label: "The last 20 messages" },
  { id: "all", label: "Everything said here" },
  { id: "none", label: "Only new messages" },
];

const names = (members: readonly EnvMember[]) => members.map((m) => m.name).join(", ");

const invite = command<EnvMember[]>({
  name: "invite",
  aliases: [],
  group: "messages",
  description: "Add people to this room, and agents to a private one",
  args: [
    { name: "@person", optional: false },
    { name: "@person…", optional: true },
  ],
  examples: ["/invite @nelka @joren"],
  icon: "user-plus",
  places: ROOMS,
  read: readInvite,
  run: async (named, deps): Promise<Outcome> => {
    const inRoom = new Set(deps.conversation.memberIds ?? []);
    const joining = named.filter((m) => !inRoom.has(m.id));
    if (joining.length === 0) {
      deps.toast(
        named.length === 1 ? `${named[0]?.name} is already here.` : "They're all here already.",
      );
      return DONE;
    }
    const agents = joining.filter((m) => m.kind === "agent");
    for (const agent of agents) {
      const refusal = agentRefusal(agent, deps);
      if (refusal) return errorOutcome(refusal);
    }
    const people = joining.filter((m) => m.kind !== "agent");
    const roomId = deps.conversation.id;
    if (people.length > 0) {
      keep(deps, await deps.api.addRoomMembers(roomId, { memberIds: people.map((p) => p.id) }));
      const added = people.map((p) => firstName(p.name)).join(", ");
      deps.toast(`Added ${added} to ${deps.title}.`);
    }
    if (agents.length === 0) return DONE;
    return {
      kind: "pick",
      title: `What can ${names(agents)} read in ${deps.title}?`,
      note: "Whatever you pick, it sees everything said after it joins.",
      options: SCOPES.map((s) => ({ ...s })),
      choose: async (scope) => {
        for (const agent of agents) {
          keep(deps, await deps.api.bringAgentToRoom(roomId, { agentId: agent.id, scope }));
        }
        deps.toast(`Brought ${names(agents)} into ${deps.title}.`);
        return DONE;
      },
    };
  },
});

const leave = command<null>({
  name: "leave",
  aliases: [],
  group: "messages",
  description: "Leave this room",
  args: [],
  examples: [],
  icon: "log-out",
  places: ROOMS,
  read: nothingAfter("leave"),
  run: (_, deps) => ({
    kind: "confirm",
    text: deps.conversation.private
      ? `Leave ${deps.title}? It's private: someone in it has to add you back.`
      : `Leave ${deps.title}? You can join it again from Browse rooms.`,
    action: "Leave",
    confirm: async () => {
      await deps.api.leaveRoom(deps.conversation.id);
      deps.toast(`You left ${deps.title}.`);
      return DONE;
    },
  }),
});

const pin = command<null>({
  name: "pin",
  aliases: [],
  group: "messages",
  description: "Pin the message you're replying to, or the latest one",
  args: [],
  examples: [],
  icon: "pin",
  read: nothingAfter("pin"),
  run: async (_, deps) => {
    const { context } = deps;
    const rootId = context.inThread ? context.threadRootId : null;
    const latest = [...deps.messages()].reverse().find((m) => m.kind === "message" && !m.deleted);
    const target = rootId ? (deps.findMessage(rootId) ?? { id: rootId, pinned: false }) : latest;
    if (!target) return errorOutcome("There's no message here to pin yet.");
    if (target.pinned) return errorOutcome("That one's already pinned.");
    const id = target.id;
    await deps.api.pin(id);
    toastWithUndo(deps, "Pinned.", () => deps.api.unpin(id));
    return DONE;
  },
});

export const ROOM_COMMANDS = { topic, rename, invite, leave, pin };
