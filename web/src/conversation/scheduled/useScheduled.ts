import { useCallback, useEffect, useRef, useState } from "react";
import { useLiveWorkspace } from "../../lib/live";
import { applyScheduled, asScheduled, loadedScheduled, type ScheduledMessage } from "./list";

export interface ScheduledList {
  items: readonly ScheduledMessage[];
  /** The first answer came. */
  loaded: boolean;
  /** Puts an answer of an action in at once; its event would bring it too. */
  apply(item: unknown): void;
  remove(id: string): void;
}

/**
 * One list per mounted entry: read with `scheduled`, then kept by `scheduled.changed`. An
 * event arriving while the list loads is applied over the answer; a failed read keeps the
 * previous list.
 */
export function useScheduled(): ScheduledList {
  const live = useLiveWorkspace();
  const [items, setItems] = useState<readonly ScheduledMessage[]>([]);
  const [loaded, setLoaded] = useState(false);
  const during = useRef<ScheduledMessage[] | null>(null);

  useEffect(() => {
    let alive = true;
    during.current = [];
    const stop = live.onWorkspaceEvent((event) => {
      if (event.type !== "scheduled.changed") return;
      const item = asScheduled(event.scheduled);
      if (!item) return;
      if (during.current) during.current.push(item);
      else setItems((list) => applyScheduled(list, item));
    });
    live.api.scheduled().then(
      (answer) => {
        if (!alive) return;
        const seen = during.current ?? [];
        during.current = null;
        setItems(loadedScheduled(answer, seen));
        setLoaded(true);
      },
      () => {
        if (!alive) return;
        // Keep what there was; events still apply from now on.
        const seen = during.current ?? [];
        during.current = null;
        setItems((list) => seen.reduce(applyScheduled, [...list]));
      },
    );
    return () => {
      alive = false;
      stop();
    };
  }, [live]);

  const apply = useCallback((value: unknown) => {
    const item = asScheduled(value);
    if (item) setItems((list) => applyScheduled(list, item));
  }, []);
  const remove = useCallback((id: string) => {
    setItems((list) => list.filter((m) => m.id !== id));
  }, []);

  return { items, loaded, apply, remove };
}
