// One task beside the current view, or opened wide as a sheet over the page: loaded and kept
// current, with its head, fields, description, offers and sections.
import { useCallback, useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useWorkspace } from "../../lib/live";
import { TASK_WIDTH_KEY } from "../../lib/storageKeys";
import { PANEL_DEFAULTS } from "../../shell/sizing";
import { escapeTakenAbove, useResizablePanel } from "../../shell/sidePanel";
import { EmptyState, IconButton } from "../../ui";
import type { TodoDetail } from "../todos/parts/model";
import { useTodoDetail } from "../todos/parts/useTodoDetail";
import { assigneesOf, isPendingSuggestion, ownerOf } from "../todos/rules";
import { useTodos } from "../todos/store";
import { useProject } from "../projects/data";
import { Description, DoneWhen, useDescriptionEdit } from "./Description";
import { TaskFields } from "./Fields";
import {
  BlockedBox,
  MoreMenu,
  NeedsBadge,
  RefButton,
  StatusControl,
  SuggestionBox,
  TaskTitle,
} from "./Head";
import { Offers } from "./Offers";
import { TaskActivity } from "./Activity";
import { useApply } from "./apply";
import { GitSection, type GitLink } from "./Git";
import { LinkedTasks } from "./Linked";
import { PlanningCard, PlanningStart } from "./Planning";
import { Subtasks } from "./Subtasks";
import { Source, type SourceProps } from "./Source";
import { rightsOf, taskReloadKey, type Rights, type TaskRecord } from "./taskLogic";
import { useTaskWide } from "./wide";
import "../todos/parts/parts.css";
import "./pane.css";

export const GONE_TEXT = "This task isn't there any more, or isn't yours to see.";

/** The detail of a task: the to-do's detail with the project workflow's parts. */
export type TaskDetail = TodoDetail & {
  todo: TaskRecord;
  git?: unknown[];
  planExchange?: { id: string; authorId?: string | null; body: string }[];
};

export interface TaskPaneProps {
  taskId: string;
  onClose(): void;
  /** Opens another task; the store's opener by default. */
  onOpenTask?: (id: string) => void;
  /** Jumps to the message the task came from. */
  onJump?: SourceProps["onJump"];
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

const systemNow = () => new Date();

export function TaskPane({ taskId, onClose, onOpenTask, onJump, now = systemNow }: TaskPaneProps) {
  const ws = useWorkspace();
  const store = useTodos();
  const me = ws.me?.id ?? "";
  const [wide, setWide] = useTaskWide();
  const sheet = useRef<HTMLDivElement | null>(null);
  const resize = useResizablePanel({
    storageKey: TASK_WIDTH_KEY,
    defaultWidth: PANEL_DEFAULTS.task,
    label: "Resize task",
  });
  const seenBy = useCallback(
    (t: TodoDetail["todo"]) => ownerOf(t) === me || assigneesOf(t).includes(me),
    [me],
  );
  const { todo, detail, failed, load, apply, setDetail } = useTodoDetail<TaskDetail>({
    todoId: taskId,
    reloadKey: taskReloadKey,
    seenBy,
  });
  const { apply: applyAction } = useApply({
    setDetail: setDetail as (d: TodoDetail) => void,
  });
  const task = todo as TaskRecord | undefined;
  const { project } = useProject(task?.projectId ?? null);
  const describe = useDescriptionEdit(taskId);
  const openTask = onOpenTask ?? store.open;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented || escapeTakenAbove(document, sheet.current))
        return;
      if (wide) setWide(false);
      else onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose, wide, setWide]);

  const tools = (
    <>
      <IconButton
        icon={wide ? "minimize-2" : "maximize-2"}
        size="sm"
        label={wide ? "Back to the side panel" : "Open wide"}
        onClick={() => setWide(!wide)}
      />
      <IconButton icon="x" size="sm" label="Close (Esc)" onClick={onClose} />
    </>
  );

  if (!task) {
    const empty = <EmptyState icon="list-todo" text={failed ? GONE_TEXT : "Loading…"} />;
    return wide ? (
      <Sheet title="" sheet={sheet} onScrim={() => setWide(false)}>
        <header className="tp-toolbar">{tools}</header>
        {empty}
      </Sheet>
    ) : (
      <aside ref={resize.ref} className="tp-pane" aria-label="Task" style={{ width: resize.width }}>
        <header className="tp-toolbar">{tools}</header>
        {empty}
      </aside>
    );
  }

  const rights = rightsOf(task, me);
  const pending = isPendingSuggestion(task);
  const projectName = project?.name ?? null;
  const shown = detail;

  const head = (
    <div className="tp-head">
      <div className="tp-head__row">
        <StatusControl key={task.id} task={task} rights={rights} />
        <NeedsBadge task={task} />
        <span className="tp-head__gap" />
        {task.ref && <RefButton taskRef={task.ref} />}
        <MoreMenu task={task} rights={rights} onClose={onClose} />
        {tools}
      </div>
      <TaskTitle task={task} rights={rights} />
      {pending && <SuggestionBox task={task} onClose={onClose} />}
      {task.stage === "blocked" && (
        <BlockedBox key={task.id} task={task} rights={rights} now={now} onClose={onClose} />
      )}
    </div>
  );
  const fields = <TaskFields task={task} rights={rights} projectName={projectName} now={now} />;
  const source = <Source task={task} onJump={onJump} />;
  const description = !pending && (
    <Description key={task.id} task={task} rights={rights} edit={describe} />
  );
  const doneWhen = <DoneWhen task={task} rights={rights} />;
  const offers = !pending && (
    <Offers
      key={task.id}
      task={task}
      detail={shown}
      rights={rights}
      wide={wide}
      apply={apply}
      reload={() => void load()}
      onOpenTask={openTask}
      planStart={(onCancel) => (
        <PlanningStart
          task={task}
          apply={applyAction}
          projectName={projectName}
          projectAgentIds={(project as { agentIds?: string[] } | null)?.agentIds ?? null}
          onCancel={onCancel}
        />
      )}
    />
  );
  const reload = () => load();
  const parts: Sections = {
    git: <GitSection task={task} links={(shown?.git ?? []) as GitLink[]} />,
    planning: shown && (
      <PlanningCard
        task={task}
        detail={shown}
        apply={applyAction}
        canEdit={rights.edit}
        projectName={projectName}
        wide={wide}
        now={now}
      />
    ),
    subtasks: shown && (
      <Subtasks
        task={task}
        subtasks={shown.subtasks}
        canEdit={rights.edit}
        reload={reload}
        onOpenTask={openTask}
      />
    ),
    links: <LinkedTasks task={task} canEdit={rights.edit} reload={reload} onOpenTask={openTask} />,
    activity: shown && <TaskActivity task={task} events={shown.events} apply={applyAction} />,
  };

  if (wide)
    return (
      <Sheet title={task.title} sheet={sheet} onScrim={() => setWide(false)}>
        <div className="tp-sheet__main">
          {head}
          {description}
          {doneWhen}
          {parts.planning}
          {parts.subtasks}
          {parts.links}
          {parts.activity}
        </div>
        <div className="tp-sheet__side">
          {fields}
          {source}
          {parts.git}
          {offers}
        </div>
      </Sheet>
    );

  return (
    <aside
      ref={resize.ref}
      className="tp-pane"
      aria-label="Task"
      data-overlay={resize.overlay ? "1" : undefined}
      style={{ width: resize.width }}
    >
      <div className="pm-sidepanel-handle" {...resize.handleProps} />
      <div className="tp-pane__body">
        {head}
        {fields}
        {source}
        {parts.git}
        {description}
        {doneWhen}
        {offers}
        {parts.planning}
        {parts.subtasks}
        {parts.links}
        {parts.activity}
      </div>
    </aside>
  );
}

interface Sections {
  git: ReactNode;
  planning: ReactNode;
  subtasks: ReactNode;
  links: ReactNode;
  activity: ReactNode;
}

function Sheet({
  title,
  sheet,
  onScrim,
  children,
}: {
  title: string;
  sheet: React.RefObject<HTMLDivElement | null>;
  onScrim(): void;
  children: ReactNode;
}) {
  // Focus goes into the sheet unless something in it (the editor) has already taken it.
  useEffect(() => {
    const el = sheet.current;
    if (el && !el.contains(document.activeElement)) el.focus();
  }, [sheet]);
  return createPortal(
    <div className="tp-sheet-layer">
      <div className="tp-scrim" aria-hidden="true" onClick={onScrim} />
      <div
        ref={sheet}
        className="tp-sheet"
        role="dialog"
        aria-modal="true"
        tabIndex={-1}
        aria-label={`Task: ${title}`}
      >
        {children}
      </div>
    </div>,
    document.body,
  );
}

export type { Rights };
