// The huddle history for the page: loaded on open, again when a huddle ends, and page by page.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, isApiError } from "../../lib/api";
import { useLiveEvents, type LiveEvent } from "../../lib/live";
import type { HuddlesApi } from "../client";
import type { Huddle } from "../types";

export interface HistoryState {
  huddles: Huddle[];
  nextBefore: string | null;
  /** True until the first answer. */
  loading: boolean;
  loadingOlder: boolean;
  error: string | null;
}

const START: HistoryState = {
  huddles: [],
  nextBefore: null,
  loading: true,
  loadingOlder: false,
  error: null,
};

export function useHistory(api: Pick<HuddlesApi, "history">, enabled: boolean) {
  const [state, setState] = useState<HistoryState>(START);
  // Each load gets a number: an answer to an older one is dropped.
  const generation = useRef(0);

  const reload = useCallback(() => {
    const mine = ++generation.current;
    api.history().then(
      (page) => {
        if (mine !== generation.current) return;
        setState({ ...START, loading: false, huddles: page.huddles, nextBefore: page.nextBefore });
      },
      (e: unknown) => {
        if (mine !== generation.current) return;
        // A server without a history has nothing to show, and nothing to say about it.
        const missing = isApiError(e) && e.status === 404;
        setState((s) => ({ ...s, loading: false, error: missing ? null : errorText(e) }));
      },
    );
  }, [api]);

  const older = useCallback(() => {
    const before = state.nextBefore;
    if (!before || state.loadingOlder) return;
    const mine = generation.current;
    setState((s) => ({ ...s, loadingOlder: true }));
    api.history(before).then(
      (page) => {
        if (mine !== generation.current) return;
        setState((s) => {
          const known = new Set(s.huddles.map((h) => h.id));
          return {
            ...s,
            loadingOlder: false,
            huddles: [...s.huddles, ...page.huddles.filter((h) => !known.has(h.id))],
            nextBefore: page.nextBefore,
          };
        });
      },
      (e: unknown) => {
        if (mine !== generation.current) return;
        setState((s) => ({ ...s, loadingOlder: false, error: errorText(e) }));
      },
    );
  }, [api, state.nextBefore, state.loadingOlder]);

  useEffect(() => {
    if (enabled) reload();
  }, [enabled, reload]);

  useLiveEvents("accepted", (event: LiveEvent) => {
    if (!enabled || event.type !== "huddle.updated") return;
    const huddle = (event as unknown as { huddle?: Huddle }).huddle;
    if (huddle?.status === "ended") reload();
  });

  return { ...state, reload, older };
}
