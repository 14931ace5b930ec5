// The work items routine for React: one routine per to-dos client, fed the live events, the
// store's copies, the approvals count and the connection.
import { useCallback, useEffect, useMemo, useSyncExternalStore } from "react";
import type { Todo } from "../../lib/api/types";
import { useConnection, useLive, useLiveEvents } from "../../lib/live";
import { useTodos } from "../todos/store";
import type { TasksQuery, WorkItem, WorkQuery } from "../todos/client";
import { WorkItemsRoutine, type WorkEvent, type WorkItemsInput } from "./routine";

export interface WorkItemsValue {
  items: WorkItem[] | null;
  error: string | null;
  reload(): void;
  patch(task: Todo): void;
  drop(taskId: string): void;
}

/** The older Work page's question: a "project:{id}" scope narrows it to that project. */
export function workQueryOf({ scope, agentId, personId, attention }: TasksQuery): WorkQuery {
  const projectId = scope.startsWith("project:") ? scope.slice("project:".length) : null;
  return { projectId: projectId || null, agentId, personId, attention };
}

/** `source` "work": the older Work page's list (GET /api/work) instead of the scope's tasks. */
export function useWorkItems(
  input: WorkItemsInput,
  source: "tasks" | "work" = "tasks",
): WorkItemsValue {
  const { api, todos } = useTodos();
  const routine = useMemo(
    () =>
      new WorkItemsRoutine({
        load:
          source === "work" ? (query) => api.work(workQueryOf(query)) : (query) => api.tasks(query),
      }),
    [api, source],
  );
  useEffect(() => () => routine.stop(), [routine]);

  const { scope, q, agentId, personId, attention, disabled } = input;
  useEffect(() => {
    routine.set({ scope, q, agentId, personId, attention, disabled });
  }, [routine, scope, q, agentId, personId, attention, disabled]);

  const snapshot = useSyncExternalStore(routine.subscribe, routine.getSnapshot);

  // After every answer as well as every store change: a fresh list may carry older copies.
  useEffect(() => routine.storeChanged(todos), [routine, todos, snapshot.items]);

  const approvals = useLive((s) => s.approvals.length);
  useEffect(() => routine.approvalsChanged(approvals), [routine, approvals]);

  const connection = useConnection();
  const online = connection.connection === "online";
  useEffect(() => routine.connectionChanged(online), [routine, online]);

  const receive = useCallback(
    (event: { type: string }) => routine.receive(event as WorkEvent),
    [routine],
  );
  useLiveEvents("workspace", receive);
  useLiveEvents("accepted", receive);

  return useMemo(
    () => ({
      items: snapshot.items,
      error: snapshot.error,
      reload: routine.reload,
      patch: routine.patch,
      drop: routine.drop,
    }),
    [routine, snapshot],
  );
}
