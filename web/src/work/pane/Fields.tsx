// The task's fields, in order: who does it, project, who sees it, dates, priority, and the
// folded reminder, repetition and labels.
import { useState } from "react";
import { startOfDay } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Badge, Button, DayPicker, Field, Icon, IconButton, Select } from "../../ui";
import { DateField } from "../todos/parts/DateField";
import { LabelEditor } from "../todos/parts/LabelEditor";
import { RepeatFields } from "../todos/parts/RepeatFields";
import { PRIORITIES, SNOOZES, useSnooze, useTodoChange } from "../todos/parts/useTodoChange";
import type { Priority } from "../todos/parts/model";
import { assigneesOf, duePresets, isOverdue, repetitionPhrase } from "../todos/rules";
import { useProjectList } from "../projects/data";
import { startOf } from "../view/dates";
import { chipName, spanDays, visibilityText, type Rights, type TaskRecord } from "./taskLogic";

export interface TaskFieldsProps {
  task: TaskRecord;
  rights: Rights;
  /** The project's name as the viewer may see it. */
  projectName: string | null;
  now: () => Date;
}

export function TaskFields({ task, rights, projectName, now }: TaskFieldsProps) {
  const ws = useWorkspace();
  const change = useTodoChange(task.id);
  const snooze = useSnooze(task.id, now);
  const [unfolded, setUnfolded] = useState(false);
  const me = ws.me?.id ?? "";
  const clock = now();
  const edit = rights.edit;
  const rec = task.recurrence ?? null;
  const start = startOf(task);
  const due = task.dueAt ? new Date(task.dueAt) : null;
  const span = spanDays(start, due);
  const extras = unfolded || !!task.remindAt;

  return (
    <div className="tp-fields">
      <Field label="Doing it">
        <DoingIt task={task} rights={rights} />
      </Field>
      {!task.parentId && (
        <Field label="Project">
          <ProjectField task={task} rights={rights} projectName={projectName} />
        </Field>
      )}
      {task.projectId && (
        <Field label="Who sees it">
          {rights.owner ? (
            <Select
              aria-label="Who sees it"
              value={task.visibility === "private" ? "private" : "project"}
              onChange={(e) => void change({ visibility: e.target.value as "project" | "private" })}
              options={[
                { value: "project", label: `Everyone in ${projectName ?? "the project"}` },
                { value: "private", label: "Only me and whoever does it" },
              ]}
            />
          ) : (
            <Visibility task={task} me={me} projectName={projectName} />
          )}
        </Field>
      )}
      <Field label="Starts">
        <div className="td-date">
          <DayPicker
            label="Starts"
            value={start}
            placeholder="No start date"
            disabled={!edit}
            now={now}
            onChange={(day) => void change({ startAt: day ? startOfDay(day).toISOString() : null })}
          />
          {start && edit && (
            <IconButton
              icon="x"
              size="sm"
              label="Clear the start date"
              onClick={() => void change({ startAt: null })}
            />
          )}
        </div>
      </Field>
      <Field label="Due">
        <div className="tp-due">
          <DateField
            label="Due"
            value={task.dueAt}
            allDay={!!task.allDay}
            placeholder="No due date"
            clearLabel="Clear the due date"
            disabled={!edit}
            now={now}
            onChange={(iso) =>
              void change(iso ? { dueAt: iso } : { dueAt: null, recurrence: null })
            }
          />
          {span !== null && <Badge tone="neutral">{`${span} days`}</Badge>}
          {isOverdue(task, clock) && <Badge tone="warning">Overdue</Badge>}
          {rec && <Badge tone="neutral">{repetitionPhrase(rec)}</Badge>}
        </div>
      </Field>
      <Field label="Priority">
        <Select
          aria-label="Priority"
          value={task.priority ?? "normal"}
          disabled={!edit}
          onChange={(e) => void change({ priority: e.target.value as Priority })}
          options={PRIORITIES}
        />
      </Field>
      {!extras && (task.labels?.length ?? 0) > 0 && (
        <div className="tp-labels">
          {task.labels!.map((label) => (
            <Badge key={label} tone="neutral">
              {label}
            </Badge>
          ))}
        </div>
      )}
      {!task.remindAt && (
        <button type="button" className="td-link tp-fold" onClick={() => setUnfolded(!unfolded)}>
          {unfolded ? "Fewer fields" : "Reminder, repeat and labels"}
        </button>
      )}
      {extras && (
        <>
          <Field label="Due is">
            <div className="td-presets">
              {duePresets(clock).map((preset) => (
                <Button
                  key={preset.label}
                  size="sm"
                  variant="ghost"
                  disabled={!edit}
                  onClick={() => void change({ dueAt: preset.dueAt.toISOString(), allDay: false })}
                >
                  {preset.label}
                </Button>
              ))}
              {task.dueAt && (
                <Button
                  size="sm"
                  variant="ghost"
                  aria-pressed={!!task.allDay}
                  disabled={!edit}
                  onClick={() => void change({ allDay: !task.allDay })}
                >
                  All day
                </Button>
              )}
            </div>
          </Field>
          <Field label="Reminder">
            <DateField
              label="Reminder"
              value={task.remindAt}
              placeholder="No reminder"
              clearLabel="Clear the reminder"
              min={clock}
              disabled={!edit}
              now={now}
              onChange={(iso) => void change({ remindAt: iso })}
            />
            <div className="td-presets">
              {SNOOZES.map((s) => (
                <Button
                  key={s.preset}
                  size="sm"
                  variant="ghost"
                  disabled={!edit}
                  onClick={() => void snooze(s.preset)}
                >
                  {s.label}
                </Button>
              ))}
            </div>
          </Field>
          <RepeatFields todo={task} disabled={!edit} />
          <Field label="Labels">
            <LabelEditor
              labels={task.labels ?? []}
              disabled={!edit}
              onChange={(labels) => void change({ labels })}
            />
          </Field>
        </>
      )}
    </div>
  );
}

function DoingIt({ task, rights }: { task: TaskRecord; rights: Rights }) {
  const ws = useWorkspace();
  const change = useTodoChange(task.id);
  const me = ws.me?.id ?? "";
  const assigned = assigneesOf(task);
  const name = (id: string) => ws.member(id)?.displayName;
  const agentId = task.agent?.memberId ?? null;
  const set = (ids: string[]) => void change({ assigneeIds: ids });
  const free = ws.people.filter((p) => !assigned.includes(p.id));

  return (
    <div className="tp-people">
      {assigned.length === 0 && (
        <span className="tp-chip tp-chip--quiet">
          {chipName(task.ownerId, me, name, "Its owner")} · its owner
        </span>
      )}
      {assigned.map((id) => {
        const shown = chipName(id, me, name, "Someone");
        const mayRemove = rights.people || id === me;
        return (
          <span key={id} className="tp-chip">
            {shown}
            {mayRemove && (
              <IconButton
                icon="x"
                size="sm"
                label={id === me ? "Take yourself off it" : `Unassign ${shown}`}
                onClick={() => set(assigned.filter((a) => a !== id))}
              />
            )}
          </span>
        );
      })}
      {rights.people && free.length > 0 && (
        <Select
          aria-label="Assign"
          placeholder="Assign"
          value=""
          onChange={(e) => e.target.value && set([...assigned, e.target.value])}
          options={free.map((p) => ({
            value: p.id,
            label: p.id === me ? "Me" : p.displayName,
          }))}
        />
      )}
      {agentId && (
        <Badge tone="agent">
          <span aria-hidden="true">✦</span> {ws.displayName(agentId)}
        </Badge>
      )}
    </div>
  );
}

function ProjectField({
  task,
  rights,
  projectName,
}: {
  task: TaskRecord;
  rights: Rights;
  projectName: string | null;
}) {
  const change = useTodoChange(task.id);
  if (!rights.owner) return <p>{task.projectId ? (projectName ?? "A project") : "No project"}</p>;
  return <ProjectSelect task={task} onChange={(patch) => void change(patch)} />;
}

function ProjectSelect({
  task,
  onChange,
}: {
  task: TaskRecord;
  onChange(patch: { projectId: string | null; visibility?: "project" }): void;
}) {
  const { projects } = useProjectList();
  const mine = (projects ?? []).filter((p) => p.myRole !== null);
  const current = task.projectId ?? "";
  const options = [
    { value: "", label: "No project", hint: "A personal task" },
    ...mine.map((p) => ({ value: p.id, label: p.name })),
  ];
  if (current && !mine.some((p) => p.id === current))
    options.push({ value: current, label: "Its project" } as (typeof options)[number]);
  return (
    <Select
      aria-label="Project"
      value={current}
      options={options}
      onChange={(e) => {
        const id = e.target.value;
        if (id === current) return;
        onChange(id ? { projectId: id, visibility: "project" } : { projectId: null });
      }}
    />
  );
}

function Visibility({
  task,
  me,
  projectName,
}: {
  task: TaskRecord;
  me: string;
  projectName: string | null;
}) {
  const ws = useWorkspace();
  const first = (id: string) => chipName(id, "", (x) => ws.member(x)?.displayName, "someone");
  const { text, locked } = visibilityText(task, me, projectName, first);
  return (
    <p className="tp-visibility">
      {locked && <Icon name="lock" size={12} />}
      {text}
    </p>
  );
}
