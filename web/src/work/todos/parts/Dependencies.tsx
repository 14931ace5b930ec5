// What a to-do waits on and what waits on it; open to-dos can link another.
import { useMemo, useState } from "react";
import { errorText } from "../../../lib/api";
import { firstName, useWorkspace } from "../../../lib/live";
import { Button, IconButton, Select, useToast } from "../../../ui";
import type { TodoLink, TodoRecord } from "./model";
import { isPending } from "./model";
import { useTodos } from "../store";

/** The other open, kept to-dos this one doesn't wait on yet, by title. */
export function linkChoices(todo: TodoRecord, all: Iterable<TodoRecord>): TodoRecord[] {
  const linked = new Set((todo.dependsOn ?? []).map((d) => d.id));
  return [...all]
    .filter((t) => t.id !== todo.id && t.status === "open" && !isPending(t) && !linked.has(t.id))
    .sort((a, b) => a.title.localeCompare(b.title));
}

export interface DependenciesProps {
  todo: TodoRecord;
  onOpen(id: string): void;
}

export function Dependencies({ todo, onOpen }: DependenciesProps) {
  const store = useTodos();
  const ws = useWorkspace();
  const toast = useToast();
  const [pick, setPick] = useState("");
  const me = ws.me?.id;
  const choices = useMemo(
    () => linkChoices(todo, store.todos.values() as Iterable<TodoRecord>),
    [todo, store.todos],
  );
  const doer = (id: string | null | undefined) =>
    id === me ? "you" : firstName(id ? ws.member(id)?.displayName : null);

  const act = async (run: () => Promise<unknown>, said: string) => {
    try {
      store.upsert((await run()) as TodoRecord);
      toast(said, { tone: "ok" });
      return true;
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      return false;
    }
  };

  const row = (d: TodoLink, removable: boolean) => (
    <li key={d.id} className="td-deps__row">
      <span className="td-dot" data-done={d.status === "done" || undefined}>
        {d.status === "done" ? "Done" : "Open"}
      </span>
      {d.visible === false ? (
        <span>{d.title}</span>
      ) : (
        <button type="button" className="td-link" onClick={() => onOpen(d.id)}>
          {d.title}
        </button>
      )}
      <span className="td-muted"> · {doer(d.doerId)}</span>
      {removable && (
        <IconButton
          icon="unlink"
          size="sm"
          label={`Stop waiting on “${d.title}”`}
          onClick={() =>
            void act(
              () => store.api.removeDependency(todo.id, d.id),
              "It doesn't wait on that one any more.",
            )
          }
        />
      )}
    </li>
  );

  const waits = todo.dependsOn ?? [];
  const blocking = todo.blocking ?? [];
  return (
    <section className="td-deps" aria-label="Dependencies">
      <h3 className="td-subhead">Waits on</h3>
      {waits.length ? (
        <ul>{waits.map((d) => row(d, true))}</ul>
      ) : (
        <p className="td-muted">Nothing yet. Link a to-do this can't finish without.</p>
      )}
      {todo.status === "open" && (
        <div className="td-deps__add">
          <Select
            aria-label="Add"
            value={pick}
            placeholder={choices.length ? "Pick a to-do…" : "No other open to-dos"}
            disabled={!choices.length}
            onChange={(e) => setPick(e.target.value)}
            options={choices.map((t) => ({ value: t.id, label: t.title }))}
          />
          <Button
            size="sm"
            variant="secondary"
            disabled={!pick}
            onClick={async () => {
              if (
                await act(
                  () => store.api.addDependency(todo.id, pick),
                  "Linked. You'll hear when it changes.",
                )
              )
                setPick("");
            }}
          >
            Link
          </Button>
        </div>
      )}
      {blocking.length > 0 && (
        <>
          <h3 className="td-subhead">Waiting on it</h3>
          <ul>{blocking.map((d) => row(d, false))}</ul>
        </>
      )}
    </section>
  );
}
