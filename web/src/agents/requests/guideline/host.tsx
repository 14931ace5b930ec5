// The one guideline dialog, opened from a conversation's guideline lines and the direct-message
// header. Mounted with the workspace; the dialog itself is fetched when opened.
import { useSyncExternalStore } from "react";
import { lazyTyped } from "../../../app/lazyTyped";
import { useWorkspace, type Conversation } from "../../../lib/live";

const GuidelineDialog = lazyTyped(() => import("./GuidelineCard").then((m) => m.GuidelineDialog));

// The dialog of a conversation's guideline: one at a time, opened from anywhere.
let dialogFor: string | null = null;
const watchers = new Set<() => void>();
const setDialog = (id: string | null) => {
  dialogFor = id;
  watchers.forEach((w) => w());
};
const watch = (w: () => void) => {
  watchers.add(w);
  return () => void watchers.delete(w);
};

/** Opens the guideline dialog of a conversation (the direct-message header's button). */
export function openGuidelineDialog(conversation: Conversation): void {
  setDialog(conversation.id);
}

/** Mounted once in the workspace root: the dialog `openGuidelineDialog` opens. */
export function GuidelineDialogHost() {
  const ws = useWorkspace();
  const id = useSyncExternalStore(watch, () => dialogFor);
  const conversation = id
    ? (ws.state.conversations.get(id) ?? ws.state.archived.get(id))
    : undefined;
  if (!conversation) return null;
  return <GuidelineDialog conversation={conversation} onClose={() => setDialog(null)} />;
}
GuidelineDialogHost.preload = GuidelineDialog.preload;
