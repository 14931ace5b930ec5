// The to-do beside the page: its detail loaded and kept current, its fields, its agent and its
// activity. Shown as the layout's "todo" side panel when the server has no task pane.
import { useEffect, useState } from "react";
import { errorText } from "../../../lib/api";
import { useWorkspace } from "../../../lib/live";
import { TODO_WIDTH_KEY } from "../../../lib/storageKeys";
import { PANEL_DEFAULTS } from "../../../shell/sizing";
import { useResizablePanel } from "../../../shell/sidePanel";
import { Button, EmptyState, IconButton, TextArea, useToast, Isolate } from "../../../ui";
import { usePop } from "../parts/usePop";
import type { TodoDetail as ClientDetail } from "../client";
import { AgentCard } from "../parts/AgentCard";
import { TodoCheckbox } from "../parts/Checkbox";
import { TitleField } from "../parts/TitleField";
import { useTodoChange } from "../parts/useTodoChange";
import { useTodoDetail } from "../parts/useTodoDetail";
import { Dependencies } from "../parts/Dependencies";
import type { TodoDetail, TodoRecord } from "../parts/model";
import { assigneeOf, isPending } from "../parts/model";
import { useTodos } from "../store";
import { Activity } from "./Activity";
import { Fields } from "./Fields";
import { escapeTakenAbove, ownership, reloadKey } from "./logic";
import "../parts/parts.css";
import "./pane.css";

export const NOTES_MAX = 20000;

export interface TodoPaneProps {
  todoId: string;
  onClose(): void;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

const systemNow = () => new Date();

export function TodoPane({ todoId, onClose, now = systemNow }: TodoPaneProps) {
  const ws = useWorkspace();
  const resize = useResizablePanel({
    storageKey: TODO_WIDTH_KEY,
    defaultWidth: PANEL_DEFAULTS.todo,
    label: "Resize to-do",
  });
  const { todo, detail, failed, load, apply } = useTodoDetail({ todoId, reloadKey });
  const me = ws.me?.id ?? "";

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented || escapeTakenAbove()) return;
      onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  const widen = (
    <IconButton
      icon={resize.expanded ? "zoom-out" : "zoom-in"}
      size="sm"
      label={resize.expanded ? "Narrow it" : "Widen it"}
      onClick={resize.toggleExpand}
    />
  );

  return (
    <aside
      ref={resize.ref}
      className="td-pane"
      aria-label="To-do"
      data-overlay={resize.overlay ? "1" : undefined}
      style={{ width: resize.width }}
    >
      <div className="pm-sidepanel-handle" {...resize.handleProps} />
      <header className="td-pane__header">
        <div className="td-pane__titles">
          <h2 className="td-pane__title">To-do</h2>
          {todo && <p className="td-muted">{ownership(todo, me, (id) => ws.displayName(id))}</p>}
        </div>
        {widen}
        {todo && <MoreMenu todo={todo} onClose={onClose} />}
        <IconButton icon="x" size="sm" label="Close (Esc)" onClick={onClose} />
      </header>
      {!todo ? (
        <EmptyState
          icon="list-todo"
          text={failed ? "This to-do isn't there any more." : "Loading…"}
        />
      ) : (
        <div className="td-pane__body">
          <Body
            todo={todo}
            detail={detail}
            now={now}
            onClose={onClose}
            applyDetail={apply}
            reload={() => void load()}
          />
        </div>
      )}
    </aside>
  );
}

function Body({
  todo,
  detail,
  now,
  onClose,
  applyDetail,
  reload,
}: {
  todo: TodoRecord;
  detail: TodoDetail | null;
  now: () => Date;
  onClose(): void;
  applyDetail(d: ClientDetail): void;
  reload(): void;
}) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const pending = isPending(todo);
  const parent = todo.parentId
    ? (store.todos.get(todo.parentId) as TodoRecord | undefined)
    : undefined;
  const change = useTodoChange(todo.id);
  const decide = async (keep: boolean) => {
    try {
      await store.api.decideSuggestion(todo.id, keep);
      if (keep) await store.reload();
      else {
        store.drop(todo.id);
        onClose();
      }
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };

  return (
    <>
      {todo.parentId && (
        <button
          type="button"
          className="td-link td-pane__parent"
          onClick={() => store.open(todo.parentId!)}
        >
          Sub-task of {parent?.title ?? "another to-do"}
        </button>
      )}
      <div className="td-pane__titlerow">
        {!pending && <TodoCheckbox todo={todo} />}
        <TitleField key={todo.id} todo={todo} onSave={(title) => void change({ title })} />
      </div>
      {pending && (
        <div className="td-box td-box--agent">
          <p>Suggested by {todo.suggestedBy ? ws.displayName(todo.suggestedBy) : "an agent"}.</p>
          <div className="td-actions">
            <Button size="sm" variant="ghost" onClick={() => void decide(false)}>
              Dismiss
            </Button>
            <Button size="sm" variant="primary" onClick={() => void decide(true)}>
              Keep it
            </Button>
          </div>
        </div>
      )}
      <Fields todo={todo} now={now} />
      <NotesField key={`notes:${todo.id}`} todo={todo} onSave={(notes) => void change({ notes })} />
      <Dependencies todo={todo} onOpen={store.open} />
      {detail && (
        <AgentCard
          detail={{ ...detail, todo }}
          onDetail={applyDetail}
          reload={reload}
          onOpen={store.open}
        />
      )}
      {detail && <Activity todo={todo} events={detail.events} onDetail={applyDetail} />}
    </>
  );
}

function NotesField({ todo, onSave }: { todo: TodoRecord; onSave(notes: string): void }) {
  const [text, setText] = useState(todo.notes ?? "");
  return (
    <label className="td-pane__notes">
      <span className="td-subhead">Notes (Markdown)</span>
      <TextArea
        rows={4}
        maxLength={NOTES_MAX}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={() => {
          if (text !== (todo.notes ?? "")) onSave(text);
        }}
      />
    </label>
  );
}

const MENU_SIZING = { maxHeight: 200, flipBelow: 160, minWidth: 220 };

function MoreMenu({ todo, onClose }: { todo: TodoRecord; onClose(): void }) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const pop = usePop(MENU_SIZING);
  const me = ws.me?.id;
  const owner = todo.ownerId === me;
  const assignee = !owner && assigneeOf(todo) === me;
  if (!owner && !assignee) return null;

  const run = async (action: () => Promise<unknown>, said?: string) => {
    pop.close(false);
    try {
      await action();
      if (said) toast(said, { tone: "ok" });
      onClose();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };

  return (
    <div ref={pop.anchor}>
      <IconButton
        icon="ellipsis"
        size="sm"
        label="More"
        aria-expanded={pop.open}
        onClick={() => pop.setOpen(!pop.open)}
      />
      {pop.portal(
        { className: "td-menu", role: "menu" },
        <>
          {assignee && (
            <button
              type="button"
              role="menuitem"
              className="td-menu__item"
              onClick={() => void run(() => store.update(todo.id, { assigneeId: null }))}
            >
              Hand it back to <Isolate>{ws.displayName(todo.ownerId)}</Isolate>
            </button>
          )}
          {owner && (
            <button
              type="button"
              role="menuitem"
              className="td-menu__item td-menu__item--danger"
              onClick={() => void run(() => store.remove(todo.id), "To-do deleted")}
            >
              Delete to-do
            </button>
          )}
        </>,
      )}
    </div>
  );
}
