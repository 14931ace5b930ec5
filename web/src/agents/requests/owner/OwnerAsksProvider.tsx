// Keeps the workspace's owner-ask store subscribed for as long as the workspace is open, so
// its notifications are raised wherever the viewer is, and hands it to the cards.
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { useLive, useLiveWorkspace } from "../../../lib/live";
import { ownerAsksClient } from "../../clients/ownerAsks";
import { mountOwnerAskStore, ownerAskStore, type OwnerAskStore } from "./store";
import type { OwnerAsk } from "./types";

const OwnerAsksContext = createContext<OwnerAskStore | null>(null);

export function OwnerAsksProvider({ children }: { children: ReactNode }) {
  const live = useLiveWorkspace();
  const workspaceId = useLive((s) => s.workspace?.id ?? null);
  const enabled = useLive(() => live.hasFeature("owner-access"));
  const server = live.account.server;
  const store = useMemo(
    () =>
      enabled && workspaceId
        ? ownerAskStore(server, workspaceId, {
            list: () => ownerAsksClient(live.api).list(),
            onEvent: live.onWorkspaceEvent,
            notify: (item) => live.notifier.deliver(item),
            nameOf: live.nameOf,
          })
        : null,
    [enabled, workspaceId, server, live],
  );
  useEffect(() => {
    if (!store) return;
    const stops = [store.subscribe(() => {}), mountOwnerAskStore(store)];
    return () => stops.forEach((stop) => stop());
  }, [store]);
  return <OwnerAsksContext.Provider value={store}>{children}</OwnerAsksContext.Provider>;
}

/** The workspace's store; null without the "owner-access" feature. */
export function useOwnerAskStore(): OwnerAskStore | null {
  return useContext(OwnerAsksContext);
}

const NONE: readonly OwnerAsk[] = [];
const noStore = () => () => {};
const nothing = () => NONE;

/** The workspace's owner asks; empty without the feature. */
export function useOwnerAsks(): readonly OwnerAsk[] {
  const store = useOwnerAskStore();
  return useSyncExternalStore(
    store?.subscribe ?? noStore,
    store?.getSnapshot ?? nothing,
    store?.getSnapshot ?? nothing,
  );
}
