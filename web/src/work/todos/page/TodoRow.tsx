// One to-do on the page: checkbox (or a suggestion's sparkle), title, chips and the agent.
import { memo, useState, type DragEvent, type KeyboardEvent } from "react";
import { errorText } from "../../../lib/api";
import { useWorkspace } from "../../../lib/live";
import { firstName } from "../../../lib/live";
import { AgentPortrait, Badge, Button, Icon, useToast } from "../../../ui";
import { TodoCheckbox } from "../parts/Checkbox";
import type { TodoRecord } from "../parts/model";
import { isPending } from "../parts/model";
import { agentStateLabel } from "../rules";
import { useTodoActions, useTodoFlash } from "../store";
import { rowChips } from "./chips";

export const TODO_DRAG_TYPE = "text/x-todo";

export interface TodoRowProps {
  todo: TodoRecord;
  now: Date;
  draggable: boolean;
  /** Drops of another row before this one; null where rows can't be dropped. */
  onDropBefore: ((movedId: string, targetId: string) => void) | null;
  /** Attributes for the list that mounts rows near the view. */
  attrs?: Record<string, unknown>;
}

/** Renders again only when its own props change, not on every change to the to-dos. */
export const TodoRow = memo(function TodoRow({
  todo,
  now,
  draggable,
  onDropBefore,
  attrs,
}: TodoRowProps) {
  const ws = useWorkspace();
  const store = useTodoActions();
  const flash = useTodoFlash(todo.id);
  const toast = useToast();
  const [editing, setEditing] = useState<string | null>(null);
  const me = ws.me?.id ?? "";
  const pending = isPending(todo);
  const chips = rowChips(
    todo,
    {
      me,
      name: (id) => (id ? ws.displayName(id) : "Someone"),
      firstName: (id) => firstName(id ? ws.member(id)?.displayName : null),
    },
    now,
  );
  const agentId = todo.agent?.memberId;
  const ownerId = agentId
    ? (ws.member(agentId)?.agent?.ownerMemberId as string | undefined)
    : undefined;
  const state = pending ? null : agentStateLabel(todo, ownerId ? ws.displayName(ownerId) : null);

  const save = async (text: string) => {
    setEditing(null);
    const title = text.trim();
    if (!title || title === todo.title) return;
    try {
      await store.update(todo.id, { title });
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };
  const decide = async (keep: boolean) => {
    if (!keep) store.drop(todo.id);
    try {
      await store.api.decideSuggestion(todo.id, keep);
      if (keep) await store.reload();
    } catch (e) {
      if (!keep) store.upsert(todo);
      toast(errorText(e), { tone: "danger" });
    }
  };

  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.target !== e.currentTarget) return;
    if (e.key === "Enter") {
      e.preventDefault();
      store.open(todo.id);
    } else if (e.key === "F2") {
      e.preventDefault();
      setEditing(todo.title);
    }
  };
  const dropHandlers = onDropBefore && {
    onDragOver: (e: DragEvent) => {
      if (!e.dataTransfer.types.includes(TODO_DRAG_TYPE)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = "move";
    },
    onDrop: (e: DragEvent) => {
      const moved = e.dataTransfer.getData(TODO_DRAG_TYPE);
      if (!moved) return;
      e.preventDefault();
      onDropBefore(moved, todo.id);
    },
  };

  return (
    <div
      {...attrs}
      className="td-row"
      role="listitem"
      tabIndex={0}
      aria-label={todo.title}
      data-done={todo.status === "done" || undefined}
      data-flash={flash || undefined}
      draggable={draggable && editing === null}
      onDragStart={
        draggable
          ? (e) => {
              e.dataTransfer.setData(TODO_DRAG_TYPE, todo.id);
              e.dataTransfer.effectAllowed = "move";
            }
          : undefined
      }
      {...dropHandlers}
      onKeyDown={onKey}
      onClick={() => editing === null && store.open(todo.id)}
    >
      {draggable && <Icon name="grip-vertical" size={14} className="td-row__grip" />}
      {pending ? (
        <span className="td-row__sparkle" aria-hidden>
          <Icon name="sparkle" size={14} />
        </span>
      ) : (
        <TodoCheckbox todo={todo} />
      )}
      <div className="td-row__main">
        {editing !== null ? (
          <input
            className="td-row__edit"
            aria-label="Title"
            autoFocus
            maxLength={500}
            value={editing}
            onClick={(e) => e.stopPropagation()}
            onChange={(e) => setEditing(e.target.value)}
            onKeyDown={(e) => {
              e.stopPropagation();
              if (e.key === "Enter") void save(editing);
              else if (e.key === "Escape") setEditing(null);
            }}
            onBlur={() => void save(editing)}
          />
        ) : (
          <span
            className="td-row__title"
            onDoubleClick={(e) => {
              e.stopPropagation();
              setEditing(todo.title);
            }}
          >
            {todo.title}
          </span>
        )}
        {chips.length > 0 && (
          <div className="td-row__chips">
            {chips.map((c) => (
              <span key={c.key} className="td-chip" data-tone={c.tone} title={c.title}>
                {c.icon && <Icon name={c.icon} size={12} title={c.text ? undefined : c.title} />}
                {c.text}
              </span>
            ))}
          </div>
        )}
      </div>
      {todo.unread && (
        <span className="td-row__unread" role="img" aria-label="Changed since you looked" />
      )}
      {pending ? (
        <div className="td-row__decide" onClick={(e) => e.stopPropagation()}>
          <Button size="sm" variant="secondary" onClick={() => void decide(true)}>
            Keep
          </Button>
          <Button size="sm" variant="ghost" onClick={() => void decide(false)}>
            Dismiss
          </Button>
        </div>
      ) : (
        agentId && (
          <div className="td-row__agent">
            <AgentPortrait
              identity={agentId}
              size={22}
              className={state?.working ? "td-working" : undefined}
            />
            {state && <Badge tone={state.tone}>{state.label}</Badge>}
          </div>
        )
      )}
    </div>
  );
});
