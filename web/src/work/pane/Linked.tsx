// Tasks linked to this one: what it waits on, what waits on it, and what is worth seeing beside it.
import { useMemo, useState } from "react";
import { errorText } from "../../lib/api";
import type { Todo } from "../../lib/api/types";
import { Icon, IconButton, SearchSelect, Select, useToast } from "../../ui";
import { KIND_ICONS } from "../projects/logic";
import type { TodoRecord } from "../todos/parts";
import { isPendingSuggestion } from "../todos/rules";
import { useTodos } from "../todos/store";
import { isStage, stageLabel, type Stage } from "../view";
import "./sections.css";

export type LinkKind = "waits" | "blocks" | "related";

export interface LinkedTask {
  id: string;
  title: string;
  stage?: string | null;
  status?: "open" | "done";
  visible?: boolean;
}

const linkStage = (link: LinkedTask): Stage =>
  isStage(link.stage) ? link.stage : link.status === "done" ? "done" : "todo";

const KINDS: readonly { kind: LinkKind; label: string; row: string; hint: string }[] = [
  {
    kind: "waits",
    label: "Waits on",
    row: "Waits on",
    hint: "This can't finish until that one is done",
  },
  {
    kind: "blocks",
    label: "Blocks",
    row: "Blocks",
    hint: "That one can't finish until this is done",
  },
  { kind: "related", label: "Related to", row: "Related", hint: "Worth seeing together" },
];

type Client = ReturnType<typeof useTodos>["api"];

/** The request for adding or removing a link of a kind, and what adding says. */
export function linkRequest(
  api: Client,
  kind: LinkKind,
  self: string,
  other: string,
  add: boolean,
): { run: () => Promise<Todo>; toast: string | null } {
  switch (kind) {
    case "waits":
      return {
        run: () => (add ? api.addDependency(self, other) : api.removeDependency(self, other)),
        toast: "Linked. You'll hear when it changes.",
      };
    case "blocks":
      return {
        run: () => (add ? api.addDependency(other, self) : api.removeDependency(other, self)),
        toast: "Linked. That one now waits on this.",
      };
    case "related":
      return {
        run: () => (add ? api.addRelation(self, other) : api.removeRelation(self, other)),
        toast: null,
      };
  }
}

const linksOf = (task: TodoRecord, kind: LinkKind): LinkedTask[] => {
  const list = kind === "waits" ? task.dependsOn : kind === "blocks" ? task.blocking : task.related;
  return Array.isArray(list) ? (list as LinkedTask[]) : [];
};

/** Tasks it can be linked to: not itself, its parent, its sub-tasks, suggestions or linked ones. */
export function linkCandidates(task: TodoRecord, all: Iterable<Todo>): TodoRecord[] {
  const taken = new Set(KINDS.flatMap(({ kind }) => linksOf(task, kind).map((l) => l.id)));
  return [...(all as Iterable<TodoRecord>)]
    .filter(
      (t) =>
        t.id !== task.id &&
        t.id !== task.parentId &&
        t.parentId !== task.id &&
        !taken.has(t.id) &&
        !isPendingSuggestion(t),
    )
    .sort(
      (a, b) =>
        Number(a.status === "done") - Number(b.status === "done") || a.title.localeCompare(b.title),
    );
}

export interface LinkedTasksProps {
  task: TodoRecord;
  canEdit: boolean;
  onOpenTask(id: string): void;
  /** Loads the task's detail again. */
  reload(): Promise<void> | void;
}

export function LinkedTasks({ task, canEdit, onOpenTask, reload }: LinkedTasksProps) {
  const store = useTodos();
  const toast = useToast();
  const [kind, setKind] = useState<LinkKind>("waits");
  const [busy, setBusy] = useState(false);
  const candidates = useMemo(() => linkCandidates(task, store.todos.values()), [task, store.todos]);

  const editable = canEdit && !isPendingSuggestion(task);
  const rows = KINDS.map((k) => ({ ...k, links: linksOf(task, k.kind) }));
  const any = rows.some((r) => r.links.length > 0);
  if (!any && !editable) return null;

  const change = async (linkKind: LinkKind, other: string, add: boolean) => {
    if (busy) return;
    const request = linkRequest(store.api, linkKind, task.id, other, add);
    setBusy(true);
    try {
      store.upsert(await request.run());
      if (add && request.toast) toast(request.toast, { tone: "ok" });
      await reload();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="tp-links" aria-label="Linked tasks">
      <h3 className="tp-sec__title">Linked tasks</h3>
      {rows.map(
        (r) =>
          r.links.length > 0 && (
            <div key={r.kind}>
              <h4 className="tp-muted">{r.row}</h4>
              <ul className="tp-links__list">
                {r.links.map((link) => {
                  const stage = linkStage(link);
                  return (
                    <li key={link.id} className="tp-links__row">
                      <span role="img" aria-label={stageLabel(stage)} title={stageLabel(stage)}>
                        <Icon name={KIND_ICONS[stage]} size={14} />
                      </span>
                      {link.visible === false ? (
                        <span>{link.title}</span>
                      ) : (
                        <button
                          type="button"
                          className="tp-link"
                          onClick={() => onOpenTask(link.id)}
                        >
                          {link.title}
                        </button>
                      )}
                      {editable && (
                        <IconButton
                          icon="unlink"
                          size="sm"
                          label={`Remove the link to ${link.title}`}
                          disabled={busy}
                          onClick={() => void change(r.kind, link.id, false)}
                        />
                      )}
                    </li>
                  );
                })}
              </ul>
            </div>
          ),
      )}
      {editable && (
        <div className="tp-links__add">
          <Select
            aria-label="How it's linked"
            value={kind}
            onChange={(e) => setKind(e.target.value as LinkKind)}
            options={KINDS.map((k) => ({ value: k.kind, label: k.label, hint: k.hint }))}
          />
          <SearchSelect
            aria-label="Choose a task"
            placeholder="Choose a task"
            value=""
            disabled={busy}
            emptyLabel="No other tasks to link"
            options={candidates.map((t) => ({ value: t.id, label: t.title }))}
            onChange={(e) => e.target.value && void change(kind, e.target.value, true)}
          />
        </div>
      )}
    </section>
  );
}
