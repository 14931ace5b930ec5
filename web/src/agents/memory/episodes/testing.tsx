// A memory context for tests of the tabs: Scout owned by Mira, with Tomás and Nelka, and
// three places. Tests override what they need.
import type { ReactNode } from "react";
import { member } from "../../../lib/live/testing";
import { replacedChains } from "../rules";
import type { Episode, MemoryRecord } from "../types";
import { MemoryContext, type MemoryContextValue, type MemoryPlace } from "../view/context";

export const SCOUT = member({ id: "a1", kind: "agent", displayName: "Scout" });

const NAMES: Record<string, string> = {
  m1: "Mira Okafor",
  m2: "Tomás Berg",
  m3: "Nelka Dev",
  a1: "Scout",
};

export const PLACES: Record<string, MemoryPlace> = {
  r1: { label: "#general", private: false },
  r2: { label: "#releases", private: true },
  r3: { label: "DM with Tomás Berg", private: true },
};

export function episode(fields: Partial<Episode> & { id: string }): Episode {
  return {
    kind: "thread",
    name: fields.id,
    roomId: "r1",
    roles: ["answered"],
    startedAt: "2025-03-04T09:00:00",
    lastActivityAt: "2025-03-04T09:30:00",
    messages: 6,
    summary: "Talked it over.",
    ...fields,
  };
}

export function memory(fields: Partial<MemoryRecord> & { id: string }): MemoryRecord {
  return { content: fields.id, createdAt: "2025-03-01T10:00:00", ...fields };
}

export function memoryContext(over: Partial<MemoryContextValue> = {}): MemoryContextValue {
  const all = over.all ?? [];
  const name = (id: string | null | undefined) => (id && NAMES[id]) || "Someone";
  return {
    agent: SCOUT,
    viewerId: "m1",
    isOwner: true,
    ownerName: "Mira Okafor",
    all,
    live: all.filter((m) => !m.supersededBy),
    replaced: replacedChains(all),
    episodes: [],
    numbers: null,
    people: [
      { id: "m1", name: "Mira Okafor" },
      { id: "m3", name: "Nelka Dev" },
      { id: "m2", name: "Tomás Berg" },
    ],
    name,
    who: (id) => (id === "m1" ? "you" : name(id)),
    member: (id) => (id && NAMES[id] ? member({ id, displayName: NAMES[id] }) : undefined),
    place: (roomId, label) =>
      (roomId && PLACES[roomId]) || {
        label: label || "a conversation",
        private: !(label ?? "").startsWith("#"),
      },
    actions: {
      pin: vi.fn(),
      review: vi.fn(),
      share: vi.fn(),
      flag: vi.fn(),
      forget: vi.fn(),
    },
    openEpisode: vi.fn(),
    showMemory: vi.fn(),
    openConversation: vi.fn(),
    ...over,
  };
}

export function withMemory(value: MemoryContextValue, children: ReactNode) {
  return <MemoryContext.Provider value={value}>{children}</MemoryContext.Provider>;
}
