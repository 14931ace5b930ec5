// Previews of the links in the text being written, read 450 ms after the text last changed.
// The user may remove one; its address then goes out suppressed (the composer does that).
import { useEffect, useState } from "react";
import { hasFeature } from "../../lib/api/features";
import { useLive } from "../../lib/live";
import { linkCandidates } from "../../lib/markdown";
import { PreviewCard, useLoadedPreviews } from "../../messages/links";
import "./previews.css";

export const PREVIEW_WAIT_MS = 450;

export interface ComposerPreviewsProps {
  markdown: string;
  /** Addresses whose preview the user removed. */
  removed: readonly string[];
  onRemove(url: string): void;
}

/** The addresses of the text worth a preview, waiting until typing pauses. */
export function useSettledCandidates(markdown: string, wait = PREVIEW_WAIT_MS): string[] {
  const [urls, setUrls] = useState<string[]>([]);
  const empty = markdown.trim() === "";
  useEffect(() => {
    // A cleared box (after sending) drops its previews at once.
    if (empty) {
      setUrls((prev) => (prev.length ? [] : prev));
      return;
    }
    const timer = setTimeout(() => {
      const next = linkCandidates(markdown);
      setUrls((prev) => (prev.join("\n") === next.join("\n") ? prev : next));
    }, wait);
    return () => clearTimeout(timer);
  }, [markdown, empty, wait]);
  return urls;
}

export function ComposerPreviews({ markdown, removed, onRemove }: ComposerPreviewsProps) {
  const enabled = useLive((s) => hasFeature(s.workspace, "link-previews"));
  const candidates = useSettledCandidates(enabled ? markdown : "");
  const urls = candidates.filter((url) => !removed.includes(url));
  const shown = useLoadedPreviews(urls);
  if (shown.length === 0) return null;
  return (
    <div className="pm-link-previews pm-composer__previews">
      {shown.map(({ url, preview }) => (
        <PreviewCard key={url} preview={preview} compact onRemove={() => onRemove(url)} />
      ))}
    </div>
  );
}
