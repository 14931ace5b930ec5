// What the reader shows of Knowledge, loaded again on request and when a change reaches it.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useLiveEvents, useWorkspace } from "../../lib/live";
import { knowledgeClient, type KnowledgeClient } from "../client";

export type Loaded<T> =
  { state: "loading" } | { state: "failed"; error: unknown } | { state: "ready"; value: T };

export interface KnowledgeLoad<T> {
  loaded: Loaded<T>;
  reload(): void;
  /** Shows this at once, before the reload that follows. */
  show(value: T): void;
}

export interface KnowledgeLoadOptions<T> {
  /** The page whose changes reload it; null reloads on every change. */
  watched(value: T | null): string | null;
  /** A failed reload keeps what is shown unless this says it is gone. */
  drops?(error: unknown): boolean;
}

/** Loads with `load` when `key` changes, on `reload`, and when its page is told changed. */
export function useKnowledgeLoad<T>(
  load: (client: KnowledgeClient) => Promise<T>,
  key: string,
  { watched, drops = () => false }: KnowledgeLoadOptions<T>,
): KnowledgeLoad<T> {
  const { api } = useWorkspace();
  const client = useMemo(() => knowledgeClient(api), [api]);
  const [loaded, setLoaded] = useState<Loaded<T>>({ state: "loading" });
  const [loads, setLoads] = useState(0);
  const latest = useRef({ load, drops });
  useEffect(() => {
    latest.current = { load, drops };
  });
  const reload = useCallback(() => setLoads((n) => n + 1), []);
  const show = useCallback((value: T) => setLoaded({ state: "ready", value }), []);

  useEffect(() => {
    let live = true;
    latest.current.load(client).then(
      (value) => live && setLoaded({ state: "ready", value }),
      (error: unknown) => {
        if (!live) return;
        const gone = latest.current.drops(error);
        setLoaded((now) => (now.state === "ready" && !gone ? now : { state: "failed", error }));
      },
    );
    return () => {
      live = false;
    };
  }, [client, key, loads]);

  useLiveEvents("accepted", (event) => {
    if (event.type !== "knowledge.changed") return;
    const changed = (event as { pageId?: string | null }).pageId ?? null;
    const page = watched(loaded.state === "ready" ? loaded.value : null);
    if (changed === null || page === null || changed === page) reload();
  });

  return { loaded, reload, show };
}
