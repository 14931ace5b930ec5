// The shown job log of one agent: the newest page on open and every 15 s, older pages on
// demand. Answers for an agent no longer shown, or superseded by a later fetch, are dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { browserPage, type PageEnv } from "../../lib/live/page";
import { useToast } from "../../ui";
import type { JobLogClient } from "./client";
import { NO_ENTRIES, withNewestPage, withOlderPage, type JobLogList } from "./logic";

export const JOB_LOG_POLL_MS = 15_000;

export interface JobLog {
  /** Null until the first answer for this agent. */
  list: JobLogList | null;
  /** The last fetch failed. */
  failed: boolean;
  loadingOlder: boolean;
  older(): void;
}

interface Shown {
  agentId: string;
  list: JobLogList | null;
  failed: boolean;
}

export function useJobLog(
  agentId: string,
  client: JobLogClient,
  page: PageEnv = browserPage,
): JobLog {
  const [shown, setShown] = useState<Shown>({ agentId, list: null, failed: false });
  const [loadingOlder, setLoadingOlder] = useState(false);
  const toast = useToast();
  // The agent shown now and the latest newest-page fetch: anything else answering is stale.
  const current = useRef(agentId);
  const latest = useRef(0);

  const update = useCallback((forAgent: string, next: (now: Shown) => Shown) => {
    if (current.current !== forAgent) return;
    setShown((now) => (now.agentId === forAgent ? next(now) : now));
  }, []);

  useEffect(() => {
    current.current = agentId;
    setShown((now) => (now.agentId === agentId ? now : { agentId, list: null, failed: false }));
    setLoadingOlder(false);
    let live = true;
    const fetchNewest = () => {
      const seq = ++latest.current;
      client.log(agentId).then(
        (entries) => {
          if (!live || seq !== latest.current) return;
          update(agentId, (now) => ({
            ...now,
            list: withNewestPage(now.list ?? NO_ENTRIES, entries),
            failed: false,
          }));
        },
        () => {
          if (!live || seq !== latest.current) return;
          // What is shown stays; nothing shown becomes an empty list.
          update(agentId, (now) => ({ ...now, list: now.list ?? NO_ENTRIES, failed: true }));
        },
      );
    };
    fetchNewest();
    const timer = page.setInterval(fetchNewest, JOB_LOG_POLL_MS);
    return () => {
      page.clearInterval(timer);
      // Whatever is still on its way belongs to a view that is gone.
      live = false;
      current.current = "";
    };
  }, [agentId, client, page, update]);

  const list = shown.agentId === agentId ? shown.list : null;
  const oldest = list?.entries.at(-1)?.createdAt;
  const older = useCallback(() => {
    if (!oldest || loadingOlder) return;
    setLoadingOlder(true);
    const forAgent = agentId;
    client.log(forAgent, oldest).then(
      (entries) => {
        if (current.current !== forAgent) return;
        setLoadingOlder(false);
        update(forAgent, (now) => ({
          ...now,
          list: withOlderPage(now.list ?? NO_ENTRIES, entries),
          failed: false,
        }));
      },
      (error: unknown) => {
        if (current.current !== forAgent) return;
        setLoadingOlder(false);
        toast(errorText(error), { tone: "danger" });
      },
    );
  }, [agentId, client, oldest, loadingOlder, update, toast]);

  return {
    list,
    failed: shown.agentId === agentId && shown.failed,
    loadingOlder,
    older,
  };
}
