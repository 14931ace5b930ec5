// Opening the viewer's conversation with a relay: the one the store already holds, else the
// one the server opens (kept in the store), then the conversation view is asked to show it.
import { useCallback, useState } from "react";
import type { Api } from "../../lib/api/client";
import { errorText } from "../../lib/api/errors";
import { useLiveWorkspace, type LiveWorkspace } from "../../lib/live";
import type { Conversation } from "../../lib/live/types";
import { sendBus } from "../../shell/bus";
import { useToast } from "../../ui";

export type RelayOpenerWorld = Pick<LiveWorkspace, "store" | "viewer" | "upsertConversation"> & {
  api: Pick<Api, "openRelayDm">;
};

/** The viewer's conversation with the relay that isn't archived, when the store has it. */
export function relayConversation(
  conversations: Iterable<Conversation>,
  relayId: string,
  viewerId: string,
): Conversation | undefined {
  for (const c of conversations) {
    if (c.purpose !== "relay_dm" || c.relay?.id !== relayId || c.archivedAt) continue;
    if (c.memberIds?.length && !c.memberIds.includes(viewerId)) continue;
    return c;
  }
  return undefined;
}

/** Opens the relay's conversation; a failure of the server's call is thrown to the caller. */
export async function openRelayConversation(
  live: RelayOpenerWorld,
  relayId: string,
): Promise<string> {
  const held = relayConversation(
    live.store.getState().conversations.values(),
    relayId,
    live.viewer.memberId,
  );
  let id = held?.id;
  if (!id) {
    const opened = await live.api.openRelayDm(relayId);
    live.upsertConversation(opened);
    id = opened.id;
  }
  sendBus("pellmora:open-conversation", { id });
  return id;
}

/** The opener for views: a failure is toasted; `open` answers whether it opened. */
export function useOpenRelayConversation(): {
  open: (relayId: string) => Promise<boolean>;
  busy: boolean;
} {
  const live = useLiveWorkspace();
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const open = useCallback(
    async (relayId: string) => {
      setBusy(true);
      try {
        await openRelayConversation(live, relayId);
        return true;
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
        return false;
      } finally {
        setBusy(false);
      }
    },
    [live, toast],
  );
  return { open, busy };
}
