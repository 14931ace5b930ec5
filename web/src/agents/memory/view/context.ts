// What every tab of an agent's memory view reads: the agent, its memories and the helpers
// that name people and places.
import { createContext, useContext } from "react";
import type { Member } from "../../../lib/api/types";
import type { Episode, MemoryNumbers, MemoryRecord, MemoryReview, MemoryScope } from "../types";

export interface MemoryPerson {
  id: string;
  name: string;
}

export interface MemoryPlace {
  label: string;
  private: boolean;
}

export interface MemoryActions {
  pin(memory: MemoryRecord, pinned: boolean): Promise<void>;
  /** Keep (`reviewed`), Fix (content, kind, expiry). */
  review(memory: MemoryRecord, change: MemoryReview): Promise<void>;
  /** Owner scope ⇄ workspace scope. */
  share(memory: MemoryRecord, scope: MemoryScope): Promise<void>;
  flag(memory: MemoryRecord): Promise<void>;
  /** Hides it at once; sent after the undo time. */
  forget(memory: MemoryRecord): void;
}

export interface MemoryContextValue {
  agent: Member;
  viewerId: string;
  /** The viewer owns the agent. */
  isOwner: boolean;
  ownerName: string;
  /** Memories not being forgotten. */
  all: MemoryRecord[];
  /** Not replaced. */
  live: MemoryRecord[];
  /** Older versions, by the id of the memory that replaced them. */
  replaced: Map<string, MemoryRecord[]>;
  episodes: Episode[];
  numbers: MemoryNumbers | null;
  /** Members other than the agent and removed ones. */
  people: MemoryPerson[];
  name(id: string | null | undefined): string;
  /** "you" for the viewer. */
  who(id: string | null | undefined): string;
  member(id: string | null | undefined): Member | undefined;
  place(roomId: string | null | undefined, label?: string | null): MemoryPlace;
  actions: MemoryActions;
  openEpisode(id: string): void;
  showMemory(id: string): void;
  openConversation(roomId: string, messageId?: string | null): void;
}

export const MemoryContext = createContext<MemoryContextValue | null>(null);

export function useMemory(): MemoryContextValue {
  const value = useContext(MemoryContext);
  if (!value) throw new Error("useMemory outside MemoryView");
  return value;
}
