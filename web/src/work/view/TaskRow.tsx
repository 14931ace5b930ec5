// One task in the Work view's lists and a room's Tasks tab: toggle, title, meta line and what
// the viewer can do about it.
import { memo, useMemo, type KeyboardEvent } from "react";
import { errorText } from "../../lib/api";
import type { Todo } from "../../lib/api/types";
import { firstName, useLive, useWorkspace, type Approval } from "../../lib/live";
import { Badge, Button, Icon, useToast } from "../../ui";
import { KIND_ICONS } from "../projects/logic";
import type { WorkItem } from "../todos/client";
import { doneToast } from "../todos/parts/Checkbox";
import type { TodoRecord } from "../todos/parts/model";
import { isPendingSuggestion } from "../todos/rules";
import { taskRunId } from "./approvals";
import { DecideButtons } from "./ApprovalRow";
import { useTodoActions } from "../todos/store";
import { needOf, needsLabel } from "./needs";
import { openTask, useOpenTaskId } from "./openTask";
import { ProjectTile } from "./ProjectTile";
import type { SubtaskCount } from "./order";
import { metaParts, rowTitle, type MetaNames } from "./rowMeta";
import { stageLabel, stageOf } from "./stages";

export interface TaskRowProps {
  item: WorkItem;
  now: Date;
  /** The view's own project: its tasks don't repeat its name. */
  projectId: string | null;
  children?: ReadonlyMap<string, SubtaskCount>;
  /** The list reloads after a decision. */
  reload(): void;
  /** Puts the server's copy of the task into the list at once. */
  patch?(task: Todo): void;
  /** Takes a dismissed task out of the list at once. */
  drop?(taskId: string): void;
  /** Attributes for the list that mounts rows near the view. */
  attrs?: Record<string, unknown>;
}

export function useMetaNames(): MetaNames {
  const ws = useWorkspace();
  const meId = ws.me?.id ?? "";
  return useMemo(
    () => ({
      meId,
      first: (id: string) => firstName(ws.member(id)?.displayName),
      name: (id: string) => (ws.member(id) ? ws.displayName(id) : "Someone"),
      room: (id: string) => ws.rooms.find((r) => r.id === id)?.name ?? null,
    }),
    [ws, meId],
  );
}

const EMPTY: readonly Approval[] = [];

export const TaskRow = memo(function TaskRow({
  item,
  now,
  projectId,
  children,
  reload,
  patch,
  drop,
  attrs,
}: TaskRowProps) {
  const store = useTodoActions();
  const toast = useToast();
  const names = useMetaNames();
  const openId = useOpenTaskId();
  const approvals = useLive((s) => s.approvals) ?? EMPTY;
  const task = item.task;
  const stage = stageOf(task);
  const done = task.status === "done";
  const pending = isPendingSuggestion(task);
  const runId = taskRunId(task);
  const approval =
    needOf(item) === "approve" && runId ? approvals.find((a) => a.run.id === runId) : undefined;
  const requester = typeof approval?.run.requestedBy === "string" ? approval.run.requestedBy : null;
  const title = rowTitle(item, names, requester);
  const meta = metaParts(item, { names, now, projectId, children });
  const badge = needsLabel(item);

  const setStatus = async (status: "open" | "done", quiet = false): Promise<boolean> => {
    try {
      // Not inside `patch?.()`: an optional call skips its arguments when there's no patch.
      const answer = await store.update(task.id, { status });
      patch?.(answer);
      return true;
    } catch (e) {
      if (!quiet) toast(errorText(e), { tone: "danger" });
      return false;
    }
  };
  const toggle = async () => {
    if (done) {
      await setStatus("open");
      return;
    }
    if (await setStatus("done"))
      toast(doneToast(task as TodoRecord), {
        tone: "ok",
        action: "Undo",
        // A failed Undo says nothing: the task simply stays done.
        onAction: () => void setStatus("open", true),
      });
  };

  const decideSuggestion = async (keep: boolean) => {
    try {
      await store.api.decideSuggestion(task.id, keep);
      if (keep) await store.reload();
      else {
        store.drop(task.id);
        drop?.(task.id);
      }
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
    reload();
  };

  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.target !== e.currentTarget || e.key !== "Enter") return;
    e.preventDefault();
    openTask(task.id);
  };

  let right;
  if (needOf(item) === "approve" && runId) {
    right = <DecideButtons runId={runId} onDecided={reload} />;
  } else if (badge) {
    right = <Badge tone="warning">{badge}</Badge>;
  } else if (pending) {
    right = (
      <>
        <Button size="sm" variant="ghost" onClick={() => void decideSuggestion(false)}>
          Dismiss
        </Button>
        <Button size="sm" variant="secondary" onClick={() => void decideSuggestion(true)}>
          Keep
        </Button>
      </>
    );
  } else {
    right = (
      <span className="wk-chip" data-stage={stage}>
        {item.statusName || stageLabel(stage)}
      </span>
    );
  }

  return (
    <div
      {...attrs}
      className="wk-row"
      role="listitem"
      tabIndex={0}
      aria-label={title}
      aria-current={openId === task.id || undefined}
      data-done={done || undefined}
      onKeyDown={onKey}
      onClick={() => openTask(task.id)}
    >
      <button
        type="button"
        className="wk-row__toggle"
        data-stage={stage}
        aria-label={`${done ? "Reopen" : "Mark done"}: ${task.title}`}
        disabled={task.canEdit === false || pending}
        onClick={(e) => {
          e.stopPropagation();
          void toggle();
        }}
      >
        <Icon name={KIND_ICONS[stage]} size={16} />
      </button>
      <div className="wk-row__main">
        <span className="wk-row__title">
          {title}
          {task.unread === true && (
            <span className="wk-row__unread" role="img" aria-label="Changed since you looked" />
          )}
        </span>
        {meta.length > 0 && (
          <span className="wk-row__meta" data-testid="meta">
            {meta.map((part) => (
              <span key={part.key} className="wk-meta" data-tone={part.tone}>
                {part.tile && <ProjectTile name={part.tile} size="sm" />}
                {part.icon && <Icon name={part.icon} size={12} />}
                {part.text}
              </span>
            ))}
          </span>
        )}
      </div>
      <div className="wk-row__side" onClick={(e) => e.stopPropagation()}>
        {right}
      </div>
    </div>
  );
});
