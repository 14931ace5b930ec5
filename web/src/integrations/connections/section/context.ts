// What the section's parts share: the loaded overview, the drafts by entry key, the one edit
// at a time, and saving.
import { createContext, useContext } from "react";
import type { ConnectionsClient } from "../client";
import type { Draft } from "../definition";
import type { Connection, ConnectionsOverview, Template } from "../types";

export interface SaveRequest {
  /** The entry the draft belongs to; its draft is dropped once saved. */
  key: string;
  draft: Draft;
  template: Template | null;
  /** Editing this one; absent for a new connection. */
  existing?: Connection;
}

export interface SectionValue {
  client: ConnectionsClient;
  overview: ConnectionsOverview;
  reload(): Promise<void>;
  /** The draft kept for an entry key, if any. */
  draft(key: string): Draft | undefined;
  setDraft(key: string, draft: Draft): void;
  dropDraft(key: string): void;
  /** The connection whose card is replaced by its form. */
  editing: string | null;
  startEdit(connection: Connection): void;
  stopEdit(): void;
  /** Resolves true once saved. */
  save(request: SaveRequest): Promise<boolean>;
  templateOf(id: string | null): Template | null;
}

export const SectionContext = createContext<SectionValue | null>(null);

export function useSection(): SectionValue {
  const value = useContext(SectionContext);
  if (!value) throw new Error("useSection outside the Connections section");
  return value;
}

/** The draft key of a connection being edited. */
export const editKey = (id: string) => `edit:${id}`;
