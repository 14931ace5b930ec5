// The task pane's head: status, the blocked box, the needs-you badge, the reference, the More
// menu, the title and an agent's pending suggestion.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/api";
import { useLiveEvents, useWorkspace } from "../../lib/live";
import {
  Badge,
  Button,
  Icon,
  IconButton,
  Select,
  TextArea,
  useCopyText,
  useToast,
  Isolate,
} from "../../ui";
import { BlockForm, type Blocked } from "../todos/parts/BlockForm";
import { Md } from "../todos/parts/Markdown";
import { TitleField } from "../todos/parts/TitleField";
import { usePop } from "../todos/parts/usePop";
import { useTodoChange } from "../todos/parts/useTodoChange";
import type { MoveTo } from "../todos/client";
import { datePhrase, isPendingSuggestion, needsYou } from "../todos/rules";
import { useTodos } from "../todos/store";
import { columnOf, columnsOf, moveBody, stageLabel, stageOf, type Column } from "../view/stages";
import { KIND_ICONS } from "../projects/logic";
import type { ProjectStatus } from "../projects/types";
import { needsYouText, type Rights, type TaskRecord } from "./taskLogic";
import { isolated } from "../../lib/bidi";

export const ANSWER_MAX = 8000;
export const LEFT_VIEW = "Answered. It isn't waiting on you any more.";

/** The task's project's columns, reloaded when that project changes. */
export function useColumns(projectId: string | null | undefined): Column[] {
  const { api } = useWorkspace();
  const [statuses, setStatuses] = useState<ProjectStatus[] | null>(null);
  const [tick, setTick] = useState(0);
  useEffect(() => {
    let live = true;
    setStatuses(null);
    if (!projectId) return;
    api.projectStatuses<ProjectStatus[]>(projectId).then(
      (list) => live && setStatuses(Array.isArray(list) ? list : []),
      // Without them the built-in columns still move the task.
      () => {},
    );
    return () => {
      live = false;
    };
  }, [api, projectId, tick]);
  useLiveEvents("accepted", (event) => {
    if (projectId && event.type === "project.changed" && event.projectId === projectId)
      setTick((n) => n + 1);
  });
  return columnsOf(statuses);
}

/** Runs a move; a refusal shows as a danger toast and answers false. */
function useMove(task: TaskRecord) {
  const store = useTodos();
  const toast = useToast();
  return async (to: MoveTo): Promise<boolean> => {
    try {
      store.upsert(await store.api.move(task.id, to));
      return true;
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      return false;
    }
  };
}

export interface StatusProps {
  task: TaskRecord;
  rights: Rights;
}

export function StatusControl({ task, rights }: StatusProps) {
  const columns = useColumns(task.projectId);
  const current = columnOf(task, columns);
  const move = useMove(task);
  const [blocking, setBlocking] = useState<Column | null>(null);

  if (!rights.edit || isPendingSuggestion(task)) {
    const stage = current?.kind ?? stageOf(task);
    return (
      <span className="tp-status" data-stage={stage}>
        <Icon name={KIND_ICONS[stage]} size={14} />
        {current?.name ?? stageLabel(stage)}
      </span>
    );
  }
  return (
    <>
      <Select
        className="tp-status-select"
        aria-label="Status"
        value={current?.key}
        options={columns.map((c) => ({ value: c.key, label: c.name }))}
        onChange={(e) => {
          const column = columns.find((c) => c.key === e.target.value);
          if (!column || column.key === current?.key) return;
          if (column.kind === "blocked") setBlocking(column);
          else void move(moveBody(column));
        }}
      />
      {blocking && (
        <BlockForm
          onCancel={() => setBlocking(null)}
          onSave={async (blocked: Blocked) => {
            const ok = await move({ ...moveBody(blocking), blocked });
            if (ok) setBlocking(null);
            return ok;
          }}
        />
      )}
    </>
  );
}

export interface BlockedBoxProps {
  task: TaskRecord;
  rights: Rights;
  now: () => Date;
  onClose(): void;
}

export function BlockedBox({ task, rights, now, onClose }: BlockedBoxProps) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const move = useMove(task);
  const [answer, setAnswer] = useState("");
  const [busy, setBusy] = useState(false);
  const [changing, setChanging] = useState(false);
  const me = ws.me?.id ?? "";
  const blocked = task.blocked ?? {};
  const by = blocked.byMemberId ?? null;
  const on = blocked.onMemberId ?? null;
  const answering = !!on && on === me && by !== me;
  const byAgent = !!by && ws.agents.some((a) => a.id === by);

  const unblock = async () => {
    setBusy(true);
    try {
      const next = await store.api.unblock(task.id, answer.trim());
      if (next) {
        store.upsert(next);
        setAnswer("");
      } else {
        store.drop(task.id);
        toast(LEFT_VIEW, { tone: "ok" });
        onClose();
      }
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  const said = by ? isolated`${by === me ? "You" : ws.displayName(by)} said so` : "Marked blocked";
  const when = blocked.at ? ` · ${datePhrase(new Date(blocked.at), now())}` : "";
  const waiting = on ? ` · waiting on ${on === me ? "you" : ws.displayName(on)}` : "";

  return (
    <div className="td-box td-box--warning tp-blocked" role="group" aria-label="Blocked">
      <p>
        <strong>Blocked.</strong>
        {blocked.needs ? ` It needs: ${blocked.needs}` : ""}
      </p>
      <p className="td-muted">
        {said}
        {when}
        {waiting}
      </p>
      {answering && (
        <TextArea
          aria-label="Answer"
          rows={2}
          maxLength={ANSWER_MAX}
          placeholder={
            byAgent
              ? isolated`Answer ${ws.displayName(by)}, and it carries on`
              : "Answer, and it moves again"
          }
          value={answer}
          onChange={(e) => setAnswer(e.target.value)}
        />
      )}
      <div className="td-actions">
        {rights.edit && !answering && !changing && (
          <Button size="sm" variant="ghost" onClick={() => setChanging(true)}>
            Change what it needs
          </Button>
        )}
        {answering ? (
          <Button
            size="sm"
            variant="primary"
            disabled={busy || (!rights.edit && !answer.trim())}
            onClick={() => void unblock()}
          >
            Answer and unblock
          </Button>
        ) : (
          rights.edit && (
            <Button size="sm" variant="secondary" disabled={busy} onClick={() => void unblock()}>
              Unblock
            </Button>
          )
        )}
      </div>
      {changing && (
        <BlockForm
          initial={{ needs: blocked.needs ?? "", onMemberId: on }}
          saveLabel="Save"
          onCancel={() => setChanging(false)}
          onSave={async (next) => {
            // Only what it needs changes; the task stays in its column.
            const ok = await move({ blocked: next } as unknown as MoveTo);
            if (ok) setChanging(false);
            return ok;
          }}
        />
      )}
    </div>
  );
}

export function NeedsBadge({ task }: { task: TaskRecord }) {
  const ws = useWorkspace();
  if (!needsYou(task, ws.me?.id ?? "")) return null;
  return <Badge tone="warning">{needsYouText(task)}</Badge>;
}

export function RefButton({ taskRef }: { taskRef: string }) {
  const copy = useCopyText();
  const toast = useToast();
  const run = async () => {
    const ok = await Promise.resolve()
      .then(() => copy(taskRef))
      .catch(() => false);
    if (ok) toast(`Copied ${taskRef}`, { tone: "ok" });
    else toast("It couldn't be copied here.", { tone: "danger" });
  };
  return (
    <button type="button" className="tp-ref" title={`Copy ${taskRef}`} onClick={() => void run()}>
      {taskRef}
    </button>
  );
}

const MENU_SIZING = { maxHeight: 200, flipBelow: 160, minWidth: 220 };

export function MoreMenu({
  task,
  rights,
  onClose,
}: {
  task: TaskRecord;
  rights: Rights;
  onClose(): void;
}) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const pop = usePop(MENU_SIZING);
  const me = ws.me?.id ?? "";
  if (!rights.more) return null;
  const handBack = rights.assignee && !rights.owner;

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
  const assignees = task.assigneeIds ?? (task.assigneeId ? [task.assigneeId] : []);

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
          {handBack && (
            <button
              type="button"
              role="menuitem"
              className="td-menu__item"
              onClick={() =>
                void run(() =>
                  store.update(task.id, { assigneeIds: assignees.filter((id) => id !== me) }),
                )
              }
            >
              Hand it back to <Isolate>{ws.displayName(task.ownerId)}</Isolate>
            </button>
          )}
          {rights.owner && (
            <button
              type="button"
              role="menuitem"
              className="td-menu__item td-menu__item--danger"
              onClick={() => void run(() => store.remove(task.id), "Task deleted")}
            >
              Delete task
            </button>
          )}
        </>,
      )}
    </div>
  );
}

export function TaskTitle({ task, rights }: { task: TaskRecord; rights: Rights }) {
  const change = useTodoChange(task.id);
  return (
    <TitleField
      todo={task}
      className="tp-title"
      readOnly={!rights.edit}
      onSave={(title) => void change({ title })}
    />
  );
}

export function SuggestionBox({ task, onClose }: { task: TaskRecord; onClose(): void }) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const decide = async (keep: boolean) => {
    setBusy(true);
    try {
      await store.api.decideSuggestion(task.id, keep);
      if (keep) await store.reload();
      else {
        store.drop(task.id);
        onClose();
      }
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="td-box td-box--agent tp-suggestion">
      <p>Suggested by ✦ {task.suggestedBy ? ws.displayName(task.suggestedBy) : "an agent"}</p>
      {task.notes ? <Md text={task.notes} /> : null}
      <div className="td-actions">
        <Button size="sm" variant="ghost" disabled={busy} onClick={() => void decide(false)}>
          Dismiss
        </Button>
        <Button size="sm" variant="primary" disabled={busy} onClick={() => void decide(true)}>
          Keep it
        </Button>
      </div>
    </div>
  );
}
