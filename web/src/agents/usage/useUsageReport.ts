// Loads a usage report, and again shortly after a burst of events that change it.
import { useCallback, useEffect, useRef, useState } from "react";
import type { LiveEvent } from "../../lib/live";
import type { UsageClient, UsageQuery, UsageReport } from "./client";

/** How long after the last of a burst of events the report is fetched again. */
export const REFETCH_MS = 1200;

const ENDED = new Set(["succeeded", "failed", "cancelled"]);

/** Whether an event changes what the report shows. */
export function changesUsage(event: LiveEvent, agentId?: string | null): boolean {
  if (event.type === "usage.changed" || event.type === "usage.notice") return true;
  if (event.type !== "run.updated") return false;
  const run = event.run as
    { status?: unknown; startedAt?: unknown; agentMemberId?: unknown } | null | undefined;
  if (!run || !run.startedAt || !ENDED.has(String(run.status))) return false;
  return !agentId || run.agentMemberId === agentId;
}

export interface ReportState {
  report: UsageReport | null;
  /** The last fetch's failure, shown as it stands. */
  error: string | null;
  loading: boolean;
  /** Fetches at once. */
  reload(): void;
}

export function useUsageReport(
  client: UsageClient,
  query: UsageQuery,
  onWorkspaceEvent: (listener: (event: LiveEvent) => void) => () => void,
  describeError: (error: unknown) => string,
): ReportState {
  const [report, setReport] = useState<UsageReport | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const latest = useRef(0);
  const describe = useRef(describeError);
  describe.current = describeError;

  const { scope, agentId, from, to, tz } = query;
  const load = useCallback(() => {
    const ticket = ++latest.current;
    setLoading(true);
    client.report({ scope, agentId, from, to, tz }).then(
      (next) => {
        if (ticket !== latest.current) return;
        setReport(next);
        setError(null);
        setLoading(false);
      },
      (failure: unknown) => {
        if (ticket !== latest.current) return;
        setError(describe.current(failure));
        setLoading(false);
      },
    );
  }, [client, scope, agentId, from, to, tz]);

  useEffect(() => {
    load();
  }, [load]);

  // Stale replies are dropped once the view is gone.
  useEffect(
    () => () => {
      latest.current += 1;
    },
    [],
  );

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const off = onWorkspaceEvent((event) => {
      if (!changesUsage(event, scope === "agent" ? agentId : null)) return;
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        load();
      }, REFETCH_MS);
    });
    return () => {
      off();
      if (timer) clearTimeout(timer);
    };
  }, [onWorkspaceEvent, load, scope, agentId]);

  return { report, error, loading, reload: load };
}
