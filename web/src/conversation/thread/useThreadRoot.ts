import { useEffect, useRef, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useLive, useLiveWorkspace, type Message } from "../../lib/live";

export interface ThreadRoot {
  root: Message | undefined;
  /** Loading the replies failed: the text to show. */
  error: string | null;
}

/**
 * Loads the thread's replies into the store and finds its root there; a root the store
 * doesn't hold is fetched with `thread`, and an answer that comes after another thread was
 * opened is dropped.
 */
export function useThreadRoot(rootId: string): ThreadRoot {
  const live = useLiveWorkspace();
  const stored = useLive(() => live.store.findMessage(rootId));
  const [fetched, setFetched] = useState<{ rootId: string; root: Message } | null>(null);
  const [error, setError] = useState<{ rootId: string; text: string } | null>(null);
  const current = useRef(rootId);
  current.current = rootId;
  const missing = !stored;

  useEffect(() => {
    live.loadThread(rootId).catch((e: unknown) => {
      if (current.current === rootId) setError({ rootId, text: errorText(e) });
    });
  }, [live, rootId]);

  useEffect(() => {
    if (!missing) return;
    live.api
      .thread<{ root?: Message }>(rootId)
      .then((answer) => {
        if (current.current === rootId && answer?.root) setFetched({ rootId, root: answer.root });
      })
      .catch(() => {
        // The replies' own load reports the failure.
      });
  }, [live, rootId, missing]);

  return {
    root: stored ?? (fetched?.rootId === rootId ? fetched.root : undefined),
    error: error?.rootId === rootId ? error.text : null,
  };
}
