import { useMemo, useState } from "react";
import { errorText } from "../../lib/api";
import { hasFeature } from "../../lib/api/features";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { linkCandidates, suppressPreview } from "../../lib/markdown";
import { useToast } from "../../ui";
import type { MessageRecord } from "../types";
import { PreviewCard } from "./PreviewCard";
import { useLoadedPreviews } from "./useLoadedPreviews";

export interface LinkPreviewsProps {
  message: MessageRecord;
  /** The author may remove a preview (the message is edited with the address suppressed). */
  canRemove: boolean;
  /** Where links go; the system opener by default. */
  open?: (url: string) => void;
}

/** Relay, block and card messages bring their own look; a deleted one shows none. */
function wantsPreviews(message: MessageRecord): boolean {
  return !message.deleted && !message.bot && !message.card && !message.blocks?.length;
}

/** Previews of the links written in a message's body. */
export function LinkPreviews({ message, canRemove, open }: LinkPreviewsProps) {
  const live = useLiveWorkspace();
  const enabled = useLive((s) => hasFeature(s.workspace, "link-previews"));
  const toast = useToast();
  const [removing, setRemoving] = useState<string | null>(null);
  const api = live.api;
  const urls = useMemo(
    () => (enabled && wantsPreviews(message) ? linkCandidates(message.body ?? "") : []),
    [enabled, message],
  );
  const shown = useLoadedPreviews(urls);
  if (shown.length === 0) return null;

  const remove = async (url: string) => {
    setRemoving(url);
    try {
      await api.editMessage(message.id, { body: suppressPreview(message.body, [url]) });
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setRemoving(null);
    }
  };

  return (
    <div className="pm-link-previews">
      {shown.map(({ url, preview }) => (
        <PreviewCard
          key={url}
          preview={preview}
          open={open}
          onRemove={canRemove && removing !== url ? () => void remove(url) : undefined}
        />
      ))}
    </div>
  );
}
