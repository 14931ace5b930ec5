// What a row reads from the open workspace, through narrow selectors so that a new message
// elsewhere re-renders no row.
import { createContext, useContext, useSyncExternalStore } from "react";
import { useLive, useLiveWorkspace, type Member, type RoomEntry } from "../../lib/live";
import type { Api } from "../../lib/api/client";

export interface RowWorld {
  api: Api;
  myId: string;
  members: ReadonlyMap<string, Member>;
  memberOf(id: string | null | undefined): Member | undefined;
  features: readonly string[];
  messageDeleteMinutes: number;
  /** The room directory; the renderer's room look-ups follow it. */
  rooms: readonly RoomEntry[];
}

const NO_FEATURES: readonly string[] = [];

/**
 * People who aren't in the workspace but whose rows are drawn anyway: the sample messages of
 * the appearance previews.
 */
export const SampleMembersContext = createContext<ReadonlyMap<string, Member> | null>(null);

export function useRowWorld(): RowWorld {
  const live = useLiveWorkspace();
  const members = useLive((s) => s.members);
  const capabilities = useLive((s) => s.workspace?.capabilities) ?? live.capabilities;
  const meta = useSyncExternalStore(live.sync.subscribeMeta, live.sync.getMeta, live.sync.getMeta);
  const samples = useContext(SampleMembersContext);
  return {
    api: live.api,
    myId: live.viewer.memberId,
    members,
    memberOf: (id) => (id ? (samples?.get(id) ?? members.get(id)) : undefined),
    features: capabilities.features ?? NO_FEATURES,
    messageDeleteMinutes: capabilities.messageDeleteMinutes ?? 0,
    rooms: meta.rooms,
  };
}
