// What Knowledge adds: its page in the main view, loaded on first use, and the sidebar entry
// with the edits and facts waiting for the viewer.
import type { Area } from "../app/plug";
import { hasFeature } from "../lib/api/features";
import { useLive } from "../lib/live";
import type { PageEntryExtra } from "../shell/sidebarSlots";
import { knowledgeEntry } from "./entry";
import { useKnowledgeOverview } from "./store";
import { KnowledgePage } from "./view/lazy";
import "./entry.css";

function useKnowledgeSidebarEntry(): PageEntryExtra {
  const on = useLive((s) => hasFeature(s.workspace, "knowledge"));
  const { overview } = useKnowledgeOverview(on);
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
};
