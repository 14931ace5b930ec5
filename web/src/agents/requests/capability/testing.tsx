// Test helpers for the request cards and the guideline: a workspace value with a few people,
// agents and rooms, whose REST calls are recorded and answered by the test.
import type { ReactNode } from "react";
import { conversation, member, message } from "../../../lib/live/testing";
import type { Conversation, Member } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";
import { ClipboardProvider, ToastProvider } from "../../../ui";

export const NOW = new Date(2026, 5, 10, 12, 0);

export const mira = member({ id: "m-mira", displayName: "Mira Okafor", role: "owner" });
export const tomas = member({ id: "m-tomas", displayName: "Tomás Berg" });
export const scout = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  handle: "scout",
  agent: {
    ownerMemberId: "m-mira",
    shareMode: "everyone",
    permissionMode: "deny",
    accessLevel: "read_only",
  },
});
export const quill = member({
  id: "a-quill",
  kind: "agent",
  displayName: "Quill",
  handle: "quill",
  agent: { ownerMemberId: "m-tomas", shareMode: "everyone", permissionMode: "ask" },
});

export const rooms = {
  general: conversation({
    id: "r-general",
    kind: "room",
    name: "general",
    memberIds: ["m-mira", "m-tomas", "a-scout"],
  }),
  design: conversation({
    id: "r-design",
    kind: "room",
    name: "design",
    private: true,
    memberIds: ["m-mira"],
    agents: [{ memberId: "a-quill" }],
  }),
  dm: conversation({ id: "d-1", kind: "dm", memberIds: ["m-mira", "m-tomas"] }),
};

export interface Call {
  method: string;
  path: string;
  body: unknown;
}

export interface FakeOptions {
  me?: Member;
  members?: Member[];
  conversations?: Conversation[];
  /** Whom each agent is usable by; every agent not hidden when left out. */
  canUse?: (agentId: string) => boolean;
}

/**
 * A workspace value for `useWorkspace`. `answer(method, path, value)` sets what a call answers
 * (an Error rejects); unanswered calls reject with "unexpected …".
 */
export function fakeWorkspace(opts: FakeOptions = {}) {
  const members = new Map(
    (opts.members ?? [mira, tomas, scout, quill]).map((m) => [m.id, m] as const),
  );
  const conversations = new Map(
    (opts.conversations ?? Object.values(rooms)).map((c) => [c.id, c] as const),
  );
  const calls: Call[] = [];
  const answers = new Map<string, unknown>();
  const call = vi.fn(async (method: string, path: string, body?: unknown) => {
    calls.push({ method, path, body });
    const key = `${method} ${path}`;
    if (!answers.has(key)) throw new Error(`unexpected ${key}`);
    const value = answers.get(key);
    if (value instanceof Error) throw value;
    return typeof value === "function" ? (value as (b: unknown) => unknown)(body) : value;
  });
  const upsertConversation = vi.fn((c: Partial<Conversation> & { id: string }) => {
    conversations.set(c.id, { ...conversations.get(c.id)!, ...c });
  });
  const me = opts.me ?? mira;
  const api = { call };
  const value = {
    api,
    account: { token: "t", server: "https://team.example.com" },
    me,
    state: { conversations, archived: new Map(), members, workspace: { id: "w", name: "Atlas" } },
    member: (id: string | null | undefined) => (id ? members.get(id) : undefined),
    displayName: (id: string | null | undefined) =>
      (id && members.get(id)?.displayName) || "Removed member",
    conversationTitle: (c: Conversation) => c.name ?? "",
    dmOthers: (c: Conversation) =>
      (c.memberIds ?? []).filter((id) => id !== me.id).flatMap((id) => members.get(id) ?? []),
    get agents() {
      return [...members.values()].filter((m) => m.kind === "agent" && !m.hidden);
    },
    canUseAgent: opts.canUse ?? ((id: string) => !!members.get(id) && !members.get(id)!.hidden),
    upsertConversation,
  };
  return {
    value,
    calls,
    call,
    upsertConversation,
    answer: (method: string, path: string, v: unknown) => answers.set(`${method} ${path}`, v),
  };
}

/** A system message of `event` in a room. */
export function systemMessage(
  event: string,
  fields: Record<string, unknown>,
  body = "Scout asked for something.",
  roomId = "r-general",
): MessageRecord {
  return message({ roomId, kind: "system", body, system: { event, ...fields } }) as MessageRecord;
}

export function Providers({
  children,
  copy = () => true,
}: {
  children: ReactNode;
  copy?: (text: string) => boolean | Promise<boolean>;
}) {
  return (
    <ToastProvider>
      <ClipboardProvider copy={copy}>{children}</ClipboardProvider>
    </ToastProvider>
  );
}
