// The message-row slots to-dos fill. The toggle and the marker read the store; the card of a
// task sent without its block is its own chunk, fetched when such a message shows.
import { useMemo } from "react";
import { lazyView } from "../../../app/lazyView";
import type { MessageSlotClaim } from "../../../app/plug";
import { useLiveWorkspace } from "../../../lib/live";
import type { MessageSlots } from "../../../messages/slots";
import { useToast } from "../../../ui";
import { useTodosMaybe } from "../store";
import { TodoMarker, TodoToggle, taskMenuEntry } from "./parts";

export const TaskCardSpecial = lazyView(() =>
  import("./TaskCardSpecial").then((m) => m.TaskCardSpecial),
);

export const TODO_SLOT_CLAIMS: readonly MessageSlotClaim[] = [
  "todoToggle",
  "footer",
  "openTodo",
  "menu.task",
  "special.taskCard",
];

/** Stable while the store is the same: the parts themselves follow its changes. */
export function useTodoMessageSlots(): MessageSlots {
  const todos = useTodosMaybe();
  const meId = useLiveWorkspace().viewer.memberId;
  const toast = useToast();
  const forMessage = todos?.forMessage;
  const create = todos?.create;
  const remove = todos?.remove;
  const open = todos?.open;
  return useMemo((): MessageSlots => {
    if (!forMessage || !create || !remove || !open) return {};
    const deps = { todos: { forMessage, create, remove, open }, meId, toast };
    return {
      todoToggle: (message) => <TodoToggle message={message} />,
      footer: [(message) => <TodoMarker message={message} />],
      openTodo: open,
      menu: { task: (message) => taskMenuEntry(message, deps) },
      special: { taskCard: (message) => <TaskCardSpecial message={message} /> },
    };
  }, [forMessage, create, remove, open, meId, toast]);
}
