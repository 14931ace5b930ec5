// The pane's fields: due, reminder, repeat, priority, labels, who does it, and where it came from.
import { useLive, useWorkspace } from "../../../lib/live";
import { Button, Field, Select, Isolate } from "../../../ui";
import { DateField } from "../parts/DateField";
import { LabelEditor } from "../parts/LabelEditor";
import { PRIORITIES, SNOOZES, useSnooze, useTodoChange } from "../parts/useTodoChange";
import type { Priority, TodoRecord } from "../parts/model";
import { assigneeOf } from "../parts/model";
import { datePhrase, duePresets, isOverdue, repetitionPhrase } from "../rules";
import { jumpToMessage } from "../parts/navigate";
import { RepeatFields } from "../parts/RepeatFields";

export interface FieldsProps {
  todo: TodoRecord;
  now: () => Date;
}

export function Fields({ todo, now }: FieldsProps) {
  const ws = useWorkspace();
  const me = ws.me?.id ?? "";
  const clock = now();
  const change = useTodoChange(todo.id);
  const snooze = useSnooze(todo.id, now);
  const rec = todo.recurrence ?? null;
  const assignee = assigneeOf(todo);
  const owner = todo.ownerId === me;

  return (
    <div className="td-fields">
      <Field label="Due">
        <DateField
          label="Due"
          value={todo.dueAt}
          allDay={!!todo.allDay}
          placeholder="No due date"
          clearLabel="Clear the due date"
          now={now}
          onChange={(iso) => void change(iso ? { dueAt: iso } : { dueAt: null, recurrence: null })}
        />
      </Field>
      <div className="td-presets">
        {duePresets(clock).map((preset) => (
          <Button
            key={preset.label}
            size="sm"
            variant="ghost"
            onClick={() => void change({ dueAt: preset.dueAt.toISOString(), allDay: false })}
          >
            {preset.label}
          </Button>
        ))}
        {todo.dueAt && (
          <Button
            size="sm"
            variant="ghost"
            aria-pressed={!!todo.allDay}
            onClick={() => void change({ allDay: !todo.allDay })}
          >
            {todo.allDay ? "All day ✓" : "All day"}
          </Button>
        )}
      </div>
      {todo.dueAt && isOverdue(todo, clock) && (
        <p className="td-late">
          Overdue · was due {datePhrase(new Date(todo.dueAt), clock, !!todo.allDay)}
        </p>
      )}

      <Field label="Reminder">
        <DateField
          label="Reminder"
          value={todo.remindAt}
          placeholder="No reminder"
          clearLabel="Clear the reminder"
          min={clock}
          now={now}
          onChange={(iso) => void change({ remindAt: iso })}
        />
      </Field>
      <div className="td-presets">
        <span className="td-muted">{todo.remindAt ? "Snooze:" : "Remind me:"}</span>
        {SNOOZES.map((s) => (
          <Button key={s.preset} size="sm" variant="ghost" onClick={() => void snooze(s.preset)}>
            {s.label}
          </Button>
        ))}
      </div>

      <RepeatFields
        todo={todo}
        note={
          rec && (
            <p className="td-muted">
              {repetitionPhrase(rec)}, at its due time. Marking it done moves it to the next one.
            </p>
          )
        }
      />

      <Field label="Priority">
        <Select
          aria-label="Priority"
          value={todo.priority ?? "normal"}
          onChange={(e) => void change({ priority: e.target.value as Priority })}
          options={PRIORITIES}
        />
      </Field>
      <Field label="Labels">
        <LabelEditor labels={todo.labels ?? []} onChange={(labels) => void change({ labels })} />
      </Field>
      <Field label="Assigned">
        {owner ? (
          <Select
            aria-label="Assigned"
            value={assignee ?? ""}
            onChange={(e) => void change({ assigneeId: e.target.value || null })}
            options={[
              { value: "", label: "Just me" },
              ...ws.people
                .filter((p) => p.id !== todo.ownerId)
                .map((p) => ({ value: p.id, label: p.displayName })),
            ]}
          />
        ) : (
          <p>
            To you, from <Isolate>{ws.displayName(todo.ownerId)}</Isolate>
          </p>
        )}
      </Field>
      <Source todo={todo} />
    </div>
  );
}

function Source({ todo }: { todo: TodoRecord }) {
  const ws = useWorkspace();
  const source = todo.source;
  const roomId = source?.roomId ?? null;
  const conversation = useLive((s) =>
    roomId ? (s.conversations.get(roomId) ?? s.archived.get(roomId)) : undefined,
  );
  if (!source?.messageId) return null;
  let place = "A conversation";
  if (conversation?.kind === "room") place = `#${conversation.name ?? ""}`;
  else if (conversation) place = ws.conversationTitle(conversation);
  const author = source.authorId ? ` · ${ws.displayName(source.authorId)}` : "";
  const what = source.deleted
    ? ": the message was deleted"
    : source.excerpt
      ? `: ${source.excerpt}`
      : "";
  const text = `${place}${author}${what}`;
  return (
    <Field label="From">
      {source.deleted || !roomId ? (
        <p>{text}</p>
      ) : (
        <button
          type="button"
          className="td-link"
          onClick={() => jumpToMessage(roomId, source.messageId!, source.parentId)}
        >
          {text}
        </button>
      )}
    </Field>
  );
}
