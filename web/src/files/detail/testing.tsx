// Test helpers for the detail panel and the public-link views: a workspace value with the
// members, conversations and events a test sets, and a links client made of mocks.
import { act } from "@testing-library/react";
import type { ReactNode } from "react";
import { conversation, member } from "../../lib/live/testing";
import type { Conversation, LiveEvent, Member } from "../../lib/live";
import { ClipboardProvider, ToastProvider } from "../../ui";
import type { PublicLinksClient } from "../links";

export const NOW = new Date(2026, 5, 10, 12, 0);

export const people: Member[] = [
  member({ id: "m-me", displayName: "Ada Quist", handle: "ada", role: "owner" }),
  member({ id: "m-tom", displayName: "Tomás Berg", handle: "tomas" }),
  member({ id: "m-rina", displayName: "Rina Solberg", handle: "rina" }),
  member({
    id: "m-scout",
    kind: "agent",
    displayName: "Scout",
    handle: "scout",
    agent: { ownerMemberId: "m-me" },
  }),
];

export const rooms = {
  open: conversation({ id: "r-open", name: "open", memberIds: ["m-me", "m-tom"] }),
  general: conversation({
    id: "r-general",
    name: "general",
    memberIds: ["m-me", "m-tom", "m-rina"],
  }),
  plans: conversation({
    id: "r-plans",
    name: "plans",
    private: true,
    memberIds: ["m-me", "m-tom"],
  }),
};

export interface FakeWorkspaceOptions {
  conversations?: Conversation[];
  publicLinks?: boolean;
  role?: string;
  features?: string[];
}

export function fakeWorkspace(opts: FakeWorkspaceOptions = {}) {
  const members = new Map(
    people.map((m) => [m.id, m.id === "m-me" ? { ...m, role: opts.role ?? "owner" } : m]),
  );
  const listeners = new Set<(e: LiveEvent) => void>();
  const conversations = new Map((opts.conversations ?? Object.values(rooms)).map((c) => [c.id, c]));
  const capabilities = {
    publicLinks: opts.publicLinks ?? true,
    files: true,
    features: opts.features ?? ["files-share"],
  };
  const value = {
    api: { call: async () => ({}) },
    account: { token: "t" },
    me: members.get("m-me"),
    state: {
      conversations,
      archived: new Map(),
      members,
      workspace: { id: "w", name: "Acme", capabilities },
    },
    capabilities,
    member: (id: string | null | undefined) => (id ? members.get(id) : undefined),
    displayName: (id: string | null | undefined) =>
      (id && members.get(id)?.displayName) || "Removed member",
    conversationTitle: (c: Conversation) => c.name ?? "",
    dmOthers: (c: Conversation) =>
      (c.memberIds ?? []).filter((id) => id !== "m-me").map((id) => members.get(id)!),
    onWorkspaceEvent: (l: (e: LiveEvent) => void) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
  const emit = (e: LiveEvent) => act(async () => listeners.forEach((l) => l(e)));
  return { value, emit };
}

type Mocked<T> = { [K in keyof T]: T[K] & ReturnType<typeof vi.fn> };

/** Every operation a mock; tests give the answers they need. */
export function fakeLinksClient(): Mocked<PublicLinksClient> {
  const names = [
    "comments",
    "comment",
    "removeComment",
    "versions",
    "uploadVersion",
    "restore",
    "removeVersion",
    "undeleteVersion",
    "purgeVersion",
    "fileLinks",
    "createFileLink",
    "threadPreview",
    "threadLinks",
    "createThreadLink",
    "link",
    "revoke",
    "regenerate",
    "decline",
    "approve",
    "overview",
    "saveSettings",
    "revokeAll",
  ];
  return Object.fromEntries(
    names.map((n) => [n, vi.fn(async () => Promise.reject(new Error(`unexpected ${n}`)))]),
  ) as unknown as Mocked<PublicLinksClient>;
}

export function Providers({ children }: { children: ReactNode }) {
  return (
    <ToastProvider>
      <ClipboardProvider copy={() => true}>{children}</ClipboardProvider>
    </ToastProvider>
  );
}
