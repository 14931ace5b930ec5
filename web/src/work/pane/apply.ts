// The pane's one way to run a change that answers with the task's detail: the detail replaces
// the pane's copy, the store learns the task and its sub-tasks, and failures say why.
import { useCallback, useState } from "react";
import { errorText } from "../../lib/api";
import type { Todo } from "../../lib/api/types";
import { useToast } from "../../ui";
import type { TodoDetail } from "../todos/parts";
import { useTodoActions } from "../todos/store";

/** Any answer carrying the task and its sub-tasks: the client's detail or the pane's. */
export type DetailAnswer = { todo: Todo; subtasks: readonly Todo[] };

/** Runs a request; resolves whether it worked, so forms stay open when it didn't. */
export type Apply = (run: () => Promise<DetailAnswer>, toast?: string) => Promise<boolean>;

export interface UseApplyOptions {
  setDetail(detail: TodoDetail): void;
}

export function useApply({ setDetail }: UseApplyOptions): { apply: Apply; busy: boolean } {
  const store = useTodoActions();
  const toast = useToast();
  const [running, setRunning] = useState(0);

  const apply = useCallback<Apply>(
    async (run, said) => {
      setRunning((n) => n + 1);
      try {
        const detail = await run();
        setDetail(detail as unknown as TodoDetail);
        store.upsert(detail.todo);
        for (const sub of detail.subtasks) store.upsert(sub);
        if (said) toast(said, { tone: "ok" });
        return true;
      } catch (e) {
        toast(errorText(e), { tone: "danger" });
        return false;
      } finally {
        setRunning((n) => n - 1);
      }
    },
    [setDetail, store, toast],
  );

  return { apply, busy: running > 0 };
}
