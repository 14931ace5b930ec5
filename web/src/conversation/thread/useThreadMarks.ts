import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { createActivityApi } from "../../lib/api/activity";
import type { Api } from "../../lib/api/client";
import { ThreadUnread, type ThreadUnreadState } from "./unread";

export interface ThreadMarks extends ThreadUnreadState {
  seen(id: string): void;
}

/**
 * The open thread's unread marks, read on opening, whenever the number of replies changes
 * and when the window gets focus. Without Activity nothing is unread.
 */
export function useThreadMarks(
  api: Api,
  rootId: string,
  enabled: boolean,
  replyCount: number | undefined,
  positionOf: (id: string) => number,
): ThreadMarks {
  const position = useRef(positionOf);
  useEffect(() => {
    position.current = positionOf;
  });
  const [marks] = useState(() => {
    const activity = createActivityApi(api);
    return new ThreadUnread(rootId, {
      threadUnread: activity.threadUnread,
      read: activity.read,
      positionOf: (id) => position.current(id),
    });
  });
  useLayoutEffect(() => marks.setRoot(rootId), [marks, rootId]);
  const state = useSyncExternalStore(marks.subscribe, marks.get, marks.get);

  useEffect(() => {
    if (enabled) void marks.refresh();
  }, [marks, enabled, rootId, replyCount]);

  useEffect(() => {
    if (!enabled) return;
    const onFocus = () => void marks.refresh();
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [marks, enabled]);

  return { ...state, answered: state.answered || !enabled, seen: marks.seen };
}
