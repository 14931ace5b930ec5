// To-dos in Activity's "Needs your decision": those of the open workspace's store that need the
// viewer. The rows are registered again whenever that set changes, so Activity reads it afresh.
import { registerNeedRows, type NeedRowProps } from "../../activity/needs";
import type { Todo } from "../../lib/api/types";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { Icon } from "../../ui";
import { agentState, agentStateLabel } from "./rules";
import { mountedTodoStore, onTodoStoresChanged } from "./store/mounted";
import { isolated } from "../../lib/bidi";

const AGENT_TURN = new Set(["review", "blocked", "plan", "failed"]);

/** Why it waits on the user: a block on them, its agent's turn back, or a plan. */
export function needReason(todo: Todo, meId: string): string {
  const blocked = todo.blocked as { onMemberId?: unknown } | null | undefined;
  if (todo.stage === "blocked" && blocked?.onMemberId === meId) return "Blocked on you";
  if (AGENT_TURN.has(agentState(todo))) return agentStateLabel(todo)?.label ?? "";
  return "Plan to approve";
}

function TodoNeedRow({ item }: NeedRowProps<Todo>) {
  const store = useLive((s) => mountedTodoStore(s.workspace?.id));
  const meId = useLiveWorkspace().viewer.memberId;
  return (
    <button
      type="button"
      className="pm-activity__need-line pm-msg__link"
      onClick={() => store?.open(item.id)}
    >
      <Icon name="list-todo" size={14} />
      {isolated`${item.title} · ${needReason(item, meId)}`}
    </button>
  );
}

function register(): () => void {
  return registerNeedRows<Todo>("todo", {
    items: (state) => mountedTodoStore(state.workspace?.id)?.needing() ?? [],
    key: (todo) => todo.id,
    line: (todo) => todo.title,
    Row: TodoNeedRow,
  });
}

export function registerTodoNeedRows(): () => void {
  let undo = register();
  const stop = onTodoStoresChanged(() => {
    undo();
    undo = register();
  });
  return () => {
    stop();
    undo();
  };
}
