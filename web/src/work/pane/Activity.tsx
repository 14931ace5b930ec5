// The task's activity, oldest first, and the field to comment.
import { useState } from "react";
import { shortStamp } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Avatar, Button, TextArea, personAvatar } from "../../ui";
import { activityLine, Md, type LineNames, type TodoEvent, type TodoRecord } from "../todos/parts";
import { useTodoActions } from "../todos/store";
import type { Apply } from "./apply";
import "./sections.css";

export const COMMENT_MAX = 8000;

const asTask = (phrase: string) => phrase.replace(/to-do/g, "task").replace(/To-do/g, "Task");

/**
 * The event's line with "task" for "to-do" in what the system says, never in what was written:
 * names and the event's own text stay as they are.
 */
export function taskLine(
  event: TodoEvent,
  names: LineNames,
): { head: string; below: string | null } {
  const line = activityLine(event, names);
  const bare = activityLine({ ...event, body: "" }, names).head;
  const who = activityLine({ ...event, kind: "comment", body: "" }, names).head;
  const head = who + asTask(bare.slice(who.length)) + line.head.slice(bare.length);
  return { head: head.charAt(0).toUpperCase() + head.slice(1), below: line.below };
}

export interface TaskActivityProps {
  task: TodoRecord;
  events: readonly TodoEvent[];
  apply: Apply;
}

export function TaskActivity({ task, events, apply }: TaskActivityProps) {
  const ws = useWorkspace();
  const { api } = useTodoActions();
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);

  const send = async () => {
    const body = text.trim();
    if (!body || busy) return;
    setBusy(true);
    const ok = await apply(() => api.comment(task.id, body));
    setBusy(false);
    if (ok) setText("");
  };

  return (
    <section className="tp-activity" aria-label="Activity">
      <h3 className="tp-sec__title">Activity</h3>
      <ol className="tp-activity__list">
        {events.map((event) => {
          const author = event.authorId ? ws.member(event.authorId) : undefined;
          const name = author?.displayName ?? (event.kind === "git" ? "GitHub" : "Pellmora");
          const line = taskLine(event, {
            author: name,
            forName: event.forId ? ws.displayName(event.forId) : null,
            byPerson: author?.kind === "human",
          });
          return (
            <li key={event.id} className="tp-activity__item">
              <Avatar
                {...personAvatar(author, name)}
                kind={author?.kind === "agent" ? "agent" : "human"}
                size={24}
              />
              <div>
                <div>
                  {event.kind === "comment" ? <strong>{line.head}</strong> : line.head}{" "}
                  <time className="tp-activity__time" dateTime={event.createdAt}>
                    {shortStamp(event.createdAt)}
                  </time>
                </div>
                {line.below && <Md text={line.below} />}
              </div>
            </li>
          );
        })}
      </ol>
      <div className="tp-activity__compose">
        <TextArea
          rows={2}
          maxLength={COMMENT_MAX}
          aria-label="Add a comment"
          placeholder="Add a comment"
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              void send();
            }
          }}
        />
        <Button
          size="sm"
          variant="secondary"
          disabled={busy || !text.trim()}
          onClick={() => void send()}
        >
          Comment
        </Button>
      </div>
    </section>
  );
}
