// One app as its page keeps it: fetched whole, reloaded after a quiet moment when it changes,
// and marked gone when it is removed or can no longer be seen.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, isApiError } from "../../lib/api/errors";
import type { AppsClient } from "../client";
import type { App } from "../types";

export const QUIET_RELOAD_MS = 200;

export interface AppDetail {
  app: App | null;
  /** The last load's failure, while nothing is shown. */
  error: string | null;
  /** The app went, or the viewer may no longer see it. */
  gone: boolean;
  reload: () => void;
  /** Takes an answer that carries the whole app (after a change made here). */
  take: (app: App) => void;
}

type AppEvents = (
  listener: (event: { type: string; [key: string]: unknown }) => void,
) => () => void;

export function useAppDetail(
  api: AppsClient,
  appId: string,
  onAppEvent: AppEvents,
  seed?: App | null,
): AppDetail {
  const [app, setApp] = useState<App | null>(seed ?? null);
  const [error, setError] = useState<string | null>(null);
  const [gone, setGone] = useState(false);
  // A newer load wins over an older one still on its way.
  const seq = useRef(0);

  const reload = useCallback(() => {
    const mine = ++seq.current;
    api.get(appId).then(
      (answer) => {
        if (mine !== seq.current) return;
        setApp(answer);
        setError(null);
      },
      (e: unknown) => {
        if (mine !== seq.current) return;
        if (isApiError(e) && (e.status === 403 || e.status === 404)) setGone(true);
        else setError(errorText(e));
      },
    );
  }, [api, appId]);

  const take = useCallback((answer: App) => {
    seq.current++;
    setApp(answer);
  }, []);

  useEffect(() => {
    setGone(false);
    reload();
  }, [reload]);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const stop = onAppEvent((event) => {
      if (event.appId !== appId) return;
      if (event.type === "app.removed") {
        if (timer) clearTimeout(timer);
        timer = null;
        seq.current++;
        setGone(true);
      } else if (event.type === "app.changed") {
        if (timer) clearTimeout(timer);
        timer = setTimeout(() => {
          timer = null;
          reload();
        }, QUIET_RELOAD_MS);
      }
    });
    return () => {
      stop();
      if (timer) clearTimeout(timer);
    };
  }, [appId, onAppEvent, reload]);

  return { app, error, gone, reload, take };
}
