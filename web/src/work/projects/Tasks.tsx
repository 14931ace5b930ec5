// A project's tasks on the Projects page: the list, the New task form and the task dialog.
import { useCallback, useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import type { Todo } from "../../lib/api/types";
import { relativeTime } from "../../lib/dates";
import { useLiveEvents, useWorkspace } from "../../lib/live";
import { MarkdownSurface, renderBody } from "../../lib/markdown";
import { sendBus } from "../../shell/bus";
import { useGithubClient } from "../../integrations/github/client";
import { Badge, Button, Field, Modal, TextArea, TextInput, Toggle, useToast } from "../../ui";
import { createTodosClient, type TodoDetail } from "../todos/client";
import { attemptRunWord, runStateLabel } from "../todos/rules";
import { useProjectView } from "./context";
import { Section } from "./Section";

/** A task's run state; a record without one reads as open, or done once completed. */
export function runStateOf(task: Todo) {
  const state = typeof task.runState === "string" ? task.runState : null;
  return runStateLabel(state ?? (task.status === "done" ? "completed" : "open"));
}

function useTodos() {
  const { api } = useWorkspace();
  return useMemo(() => createTodosClient(api), [api]);
}

export function TasksSection() {
  const { project } = useProjectView();
  const todos = useTodos();
  const toast = useToast();
  const [tasks, setTasks] = useState<Todo[] | null>(null);
  const [adding, setAdding] = useState(false);
  const [openId, setOpenId] = useState<string | null>(null);

  const reload = useCallback(async () => {
    try {
      setTasks(await todos.projectTasks(project.id));
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  }, [todos, project.id, toast]);
  useEffect(() => {
    void reload();
  }, [reload]);
  useLiveEvents("accepted", (event) => {
    if (event.type === "project.changed" && event.projectId === project.id) void reload();
  });

  const open = (tasks ?? []).filter((t) => t.status !== "done");
  const done = (tasks ?? []).filter((t) => t.status === "done");
  const row = (t: Todo) => {
    const state = runStateOf(t);
    return (
      <li key={t.id} className="pm-project__row">
        <button
          type="button"
          className="pm-project__row-main pm-project__link"
          data-done={t.status === "done" || undefined}
          onClick={() => setOpenId(t.id)}
        >
          {t.title}
        </button>
        {t.visibility === "private" && <Badge tone="neutral">Private</Badge>}
        <Badge tone={state.tone}>{state.label}</Badge>
      </li>
    );
  };

  return (
    <Section
      title="Tasks"
      count={open.length}
      action={
        !adding && (
          <Button size="sm" variant="ghost" icon="plus" onClick={() => setAdding(true)}>
            New task
          </Button>
        )
      }
    >
      {adding && (
        <NewTaskForm
          projectId={project.id}
          onDone={(made) => {
            setAdding(false);
            if (made) void reload();
          }}
        />
      )}
      {tasks && tasks.length === 0 && <p className="pm-project__muted">No tasks yet.</p>}
      <ul className="pm-project__rows">{open.map(row)}</ul>
      {done.length > 0 && <ul className="pm-project__rows pm-project__done">{done.map(row)}</ul>}
      {openId && <TaskDialog todoId={openId} onClose={() => setOpenId(null)} />}
    </Section>
  );
}

function NewTaskForm({
  projectId,
  onDone,
}: {
  projectId: string;
  onDone: (made: boolean) => void;
}) {
  const todos = useTodos();
  const toast = useToast();
  const [title, setTitle] = useState("");
  const [acceptance, setAcceptance] = useState("");
  const [shown, setShown] = useState(true);
  const [busy, setBusy] = useState(false);
  const add = async () => {
    setBusy(true);
    try {
      await todos.create({
        title: title.trim(),
        acceptance: acceptance.trim(),
        projectId,
        visibility: shown ? "project" : "private",
      });
      onDone(true);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      setBusy(false);
    }
  };
  return (
    <form
      className="pm-project__form"
      aria-label="New task"
      onSubmit={(e) => {
        e.preventDefault();
        if (title.trim() && !busy) void add();
      }}
    >
      <Field label="Task">
        <TextInput
          maxLength={500}
          placeholder="Fix the deploy script"
          value={title}
          autoFocus
          onChange={(e) => setTitle(e.target.value)}
        />
      </Field>
      <Field label="Done when" hint="What a reviewer checks. Optional.">
        <TextArea
          rows={2}
          maxLength={4000}
          value={acceptance}
          onChange={(e) => setAcceptance(e.target.value)}
        />
      </Field>
      <Toggle
        label="Show it to the project"
        detail={
          shown
            ? "Everyone in the project sees it, its attempts and what was handed in."
            : "Only you, and whoever you assign it to."
        }
        checked={shown}
        onChange={setShown}
      />
      <div className="pm-project__add">
        <Button size="sm" variant="ghost" onClick={() => onDone(false)}>
          Cancel
        </Button>
        <Button size="sm" type="submit" disabled={!title.trim() || busy}>
          Add task
        </Button>
      </div>
    </form>
  );
}

interface Worktree {
  id: string;
  status: string;
  branch?: string;
  computerName?: string;
  canRemove?: boolean;
}

interface TaskEvent {
  id: string;
  kind: string;
  authorId: string | null;
  body: string;
  createdAt: string;
}

const textOf = (value: unknown) => (typeof value === "string" ? value : "");

export function TaskDialog({ todoId, onClose }: { todoId: string; onClose: () => void }) {
  const ws = useWorkspace();
  const todos = useTodos();
  const github = useGithubClient();
  const toast = useToast();
  const [detail, setDetail] = useState<TodoDetail | null>(null);
  const [comment, setComment] = useState("");

  useEffect(() => {
    let live = true;
    todos.detail(todoId).then(
      (d) => live && setDetail(d),
      (error) => {
        if (!live) return;
        toast(errorText(error), { tone: "danger" });
        onClose();
      },
    );
    return () => {
      live = false;
    };
  }, [todos, todoId, toast, onClose]);

  const act = async (request: () => Promise<unknown>, done?: (answer: unknown) => string) => {
    try {
      const answer = await request();
      if (answer && typeof answer === "object" && "todo" in answer) setDetail(answer as TodoDetail);
      else setDetail(await todos.detail(todoId));
      if (done) toast(done(answer));
      return true;
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      return false;
    }
  };

  const task = detail?.todo;
  const state = task && runStateOf(task);
  const assignee =
    task &&
    (Array.isArray(task.assigneeIds) ? textOf(task.assigneeIds[0]) : textOf(task.assigneeId));
  const agent = task && (task.agent as { memberId?: string } | null)?.memberId;
  const comments = ((detail?.events ?? []) as TaskEvent[]).filter((e) => e.kind === "comment");
  const worktrees = ((detail?.worktrees ?? []) as Worktree[]).filter((w) => w.status === "active");
  const attempts = (detail?.attempts ?? []) as {
    messageId: string;
    number: number;
    run?: { status?: string };
  }[];

  return (
    <Modal onClose={onClose} width={640} header={task?.title ?? "Task"}>
      {!task || !state ? (
        <p className="pm-project__muted">Loading…</p>
      ) : (
        <div className="pm-project__form">
          <div className="pm-project__add">
            <Badge tone={state.tone}>{state.label}</Badge>
            {task.ownerId ? <span>Owner: {ws.displayName(textOf(task.ownerId))}</span> : null}
            {assignee ? <span>Assigned: {ws.displayName(assignee)}</span> : null}
            {agent ? <span>Agent: {ws.displayName(agent)}</span> : null}
            {task.createdAt ? <span>Since {relativeTime(textOf(task.createdAt))}</span> : null}
          </div>
          {textOf(task.acceptance) && (
            <>
              <h4>Done when</h4>
              <MarkdownSurface html={renderBody(textOf(task.acceptance))} />
            </>
          )}
          {worktrees.length > 0 && (
            <ul className="pm-project__rows" aria-label="Working copies">
              {worktrees.map((w) => (
                <li key={w.id} className="pm-project__row">
                  <span className="pm-project__row-main">
                    {w.branch} <span className="pm-project__muted">{w.computerName}</span>
                  </span>
                  {w.canRemove && (
                    <Button
                      size="sm"
                      variant="ghost"
                      onClick={() =>
                        void act(
                          () => todos.removeWorktree(todoId, w.id),
                          () => "Working copy removed. Its branch stays.",
                        )
                      }
                    >
                      Remove
                    </Button>
                  )}
                </li>
              ))}
            </ul>
          )}
          {detail.github ? (
            <Button
              size="sm"
              variant="secondary"
              onClick={() =>
                void act(
                  () => github.reconcileTask(todoId),
                  (answer) =>
                    (answer as { settled?: boolean } | null)?.settled
                      ? "Found on GitHub and recorded."
                      : "Not on GitHub yet: asking again will open it.",
                )
              }
            >
              Check with GitHub
            </Button>
          ) : null}
          <h4>Attempts</h4>
          {attempts.length === 0 ? (
            <p className="pm-project__muted">None yet.</p>
          ) : (
            <ul className="pm-project__rows">
              {attempts.map((a) => (
                <li key={a.messageId} className="pm-project__row">
                  #{a.number}{" "}
                  <span className="pm-project__muted">{attemptRunWord(a.run?.status)}</span>
                </li>
              ))}
            </ul>
          )}
          <h4>Comments</h4>
          {comments.length === 0 ? (
            <p className="pm-project__muted">None yet.</p>
          ) : (
            <ul className="pm-project__rows">
              {comments.map((c) => (
                <li key={c.id}>
                  <span>{ws.displayName(c.authorId)}</span>{" "}
                  <span className="pm-project__muted">{relativeTime(c.createdAt)}</span>
                  <MarkdownSurface html={renderBody(c.body)} />
                </li>
              ))}
            </ul>
          )}
          <form
            className="pm-project__add"
            onSubmit={(e) => {
              e.preventDefault();
              const body = comment.trim();
              if (body)
                void act(() => todos.comment(todoId, body)).then((ok) => ok && setComment(""));
            }}
          >
            <TextInput
              aria-label="Add a comment"
              placeholder="Add a comment"
              value={comment}
              onChange={(e) => setComment(e.target.value)}
            />
            <Button size="sm" type="submit" disabled={!comment.trim()}>
              Comment
            </Button>
          </form>
          {task.canEdit !== false && (
            <Button
              size="sm"
              variant="link"
              onClick={() => {
                sendBus("pellmora:open-todos", { id: todoId });
                onClose();
              }}
            >
              Open in To-dos
            </Button>
          )}
        </div>
      )}
    </Modal>
  );
}
