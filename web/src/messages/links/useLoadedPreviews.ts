import { useCallback, useEffect, useSyncExternalStore } from "react";
import { useLiveWorkspace } from "../../lib/live";
import type { LinkPreview } from "./previewCache";
import { knownPreview, loadPreview, subscribePreviews } from "./previewCache";

/** The previews of these addresses that have arrived, in order; reads the missing ones. */
export function useLoadedPreviews(
  urls: readonly string[],
): { url: string; preview: LinkPreview }[] {
  const api = useLiveWorkspace().api;
  const key = urls.join("\n");

  useEffect(() => {
    for (const url of key ? key.split("\n") : []) void loadPreview(api, url);
  }, [api, key]);

  const read = useCallback(
    // Which of the addresses have a preview to show: changes once a read settles.
    () =>
      key
        ? key
            .split("\n")
            .map((u) => (knownPreview(api.server, u) ? "1" : "0"))
            .join("")
        : "",
    [api.server, key],
  );
  useSyncExternalStore(subscribePreviews, read, read);

  return urls.flatMap((url) => {
    const preview = knownPreview(api.server, url);
    return preview ? [{ url, preview }] : [];
  });
}
