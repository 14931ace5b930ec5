// Relays you can message: the workspace's relay list, read once a minute at most per workspace.
// The relays area extends this module; conversations only need the ones that take messages.
import { hasFeature } from "../lib/api/features";
import type { Api } from "../lib/api/client";
import type { Workspace } from "../lib/live";

export interface Relay {
  id: string;
  name: string;
  handle?: string;
  kind?: string;
  description?: string;
  /** Whether people can write to it in a direct message. */
  takesDms?: boolean;
  createdBy?: string | null;
  fromWorkspace?: string | null;
}

export const RELAY_CACHE_MS = 60_000;

const cache = new Map<string, { at: number; list: Promise<Relay[]> }>();

/** Forgets every cached list, so the next read asks the server again. */
export function clearRelayCache(): void {
  cache.clear();
}

/** The relay list of a workspace; empty without the feature "relay-dms" or when the read fails. */
export function relayList(
  api: Pick<Api, "relays" | "server" | "workspaceId">,
  workspace: Workspace | null | undefined,
  now: () => number = Date.now,
): Promise<Relay[]> {
  if (!hasFeature(workspace, "relay-dms")) return Promise.resolve([]);
  const key = `${api.server}|${api.workspaceId ?? ""}`;
  const held = cache.get(key);
  if (held && now() - held.at < RELAY_CACHE_MS) return held.list;
  const list = api.relays<Relay[]>().then(
    (answer) => (Array.isArray(answer) ? answer : []),
    () => {
      cache.delete(key);
      return [];
    },
  );
  cache.set(key, { at: now(), list });
  return list;
}

/** Relays that take direct messages. */
export async function dmRelays(
  api: Pick<Api, "relays" | "server" | "workspaceId">,
  workspace: Workspace | null | undefined,
): Promise<Relay[]> {
  return (await relayList(api, workspace)).filter((r) => r.takesDms === true);
}
