// What Knowledge adds: its page in the main view and Settings › Workspace › Knowledge, each
// loaded on first use; the sidebar entry with the edits and facts waiting for the viewer; and
// the bio source around the profile cards.
import { lazyView } from "../app/lazyView";
import { own, type Area } from "../app/plug";
import { hasFeature } from "../lib/api/features";
import { useEffect, useState, useSyncExternalStore } from "react";
import { useLive, useLiveEvents, useWorkspace } from "../lib/live";
import type { PageEntryExtra } from "../shell/sidebarSlots";
import { KnowledgeBioSource } from "./bios/KnowledgeBioSource";
import { knowledgeEntry } from "./entry";
import type { KnowledgeOverview } from "./client";
import type { OverviewStore } from "./store";
import { KnowledgePage } from "./view/lazy";
import "./entry.css";

const KnowledgeSettingsPage = own(
  lazyView(() => import("./settings/KnowledgeSettings").then((m) => m.KnowledgeSettings)),
);

const quiet = () => () => {};
const nothing = () => null;

/**
 * The shared overview for the entry's marks, once its store has come: the first paint doesn't
 * wait for the store or the client under it.
 */
function useLaterOverview(on: boolean): KnowledgeOverview | null {
  const { api } = useWorkspace();
  const [store, setStore] = useState<OverviewStore | null>(null);
  useEffect(() => {
    if (!on) return;
    let mounted = true;
    import("./store").then(
      (m) => {
        const shared = m.overviewStoreFor(api);
        shared.ensure();
        if (mounted) setStore(shared);
      },
      // Without its chunk the entry goes unmarked; the page tells of the failure when opened.
      () => {},
    );
    return () => {
      mounted = false;
    };
  }, [on, api]);
  useLiveEvents("accepted", (event) => {
    if (event.type === "knowledge.changed") store?.changed();
  });
  const snapshot = useSyncExternalStore(
    store?.subscribe ?? quiet,
    store?.getSnapshot ?? nothing,
    store?.getSnapshot ?? nothing,
  );
  return snapshot?.overview ?? null;
}

function useKnowledgeSidebarEntry(): PageEntryExtra {
  const on = useLive((s) => hasFeature(s.workspace, "knowledge"));
  const overview = useLaterOverview(on);
  if (!on) return {};
  const entry = knowledgeEntry(overview);
  return {
    title: entry.title,
    unread: entry.unread,
    trailing:
      entry.count > 0 ? (
        <span className="pm-kb-entry" aria-label={`${entry.count} waiting for you`}>
          <span className="pm-kb-entry__dot" aria-hidden />
          {entry.count}
        </span>
      ) : undefined,
  };
}

export const knowledgeArea: Area = {
  name: "knowledge",
  pages: { knowledge: KnowledgePage },
  sidebar: { entries: { knowledge: useKnowledgeSidebarEntry } },
  // Inside "profileCard" in the providers' order, so the cards read bios from it.
  providers: { knowledgeBios: KnowledgeBioSource },
  settingsPages: { "workspace:knowledge": KnowledgeSettingsPage },
};
