// What to-dos add to a message row: the hover toggle, the marker under it, and its menu entry.
import { useLive, useLiveWorkspace } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";
import { IconButton, useToast } from "../../../ui";
import {
  agentStateLabel,
  agentOf,
  assigneesOf,
  datePhrase,
  dueOf,
  isOverdue,
  ownerOf,
} from "../rules";
import { useTodosMaybe } from "../store";
import { messageTodo } from "./logic";
import { runToggle, toggleMove, type ToggleDeps } from "./toggle";
import "./marker.css";

function useToggleDeps(): ToggleDeps | null {
  const todos = useTodosMaybe();
  const meId = useLiveWorkspace().viewer.memberId;
  const toast = useToast();
  return todos ? { todos, meId, toast } : null;
}

/** "Add to-do", or "In your to-dos" (pressed) once the message has an open one. */
export function TodoToggle({ message }: { message: MessageRecord }) {
  const deps = useToggleDeps();
  if (!deps) return null;
  const on = toggleMove(message, deps) !== "add";
  return (
    <IconButton
      icon={on ? "circle-check" : "list-todo"}
      label={on ? "In your to-dos" : "Add to-do"}
      size="sm"
      aria-pressed={on}
      onClick={() => void runToggle(message, deps)}
    />
  );
}

/** The "More actions" entry of the same toggle. */
export function taskMenuEntry(message: MessageRecord, deps: ToggleDeps) {
  const move = toggleMove(message, deps);
  const label = move === "add" ? "Add task" : move === "open" ? "Open its task" : "Remove its task";
  return {
    key: "task",
    label,
    icon: "list-todo" as const,
    onSelect: () => void runToggle(message, deps),
  };
}

/** Under a message with an open to-do of the user's: whose it is, and its agent or due time. */
export function TodoMarker({ message }: { message: MessageRecord }) {
  const todos = useTodosMaybe();
  const meId = useLiveWorkspace().viewer.memberId;
  const todo = todos ? messageTodo(todos.forMessage(message.id), meId) : null;
  const agentId = todo ? agentOf(todo)?.memberId : undefined;
  const approver = useLive((s) => {
    const owner = agentId ? s.members.get(agentId)?.agent?.ownerMemberId : null;
    return owner ? s.members.get(owner)?.displayName : undefined;
  });
  if (!todos || !todo) return null;
  const whose =
    ownerOf(todo) === meId
      ? "In your to-dos"
      : assigneesOf(todo).includes(meId)
        ? "Assigned to you"
        : null;
  if (!whose) return null;
  const now = new Date();
  const label = agentStateLabel(todo, approver);
  const due = dueOf(todo);
  const overdue = isOverdue(todo, now);
  const allDay = todo.allDay === true;
  const when = label
    ? label.label
    : due
      ? overdue
        ? `Overdue · ${datePhrase(due, now, allDay)}`
        : `Due ${datePhrase(due, now, allDay)}`
      : null;
  return (
    <button
      type="button"
      className="td-marker"
      data-overdue={!label && overdue ? "" : undefined}
      onClick={() => todos.open(todo.id)}
    >
      {whose}
      {when && <span className="td-marker__when">{`· ${when}`}</span>}
    </button>
  );
}
