// The to-do's activity, newest last, and the box to comment.
import { useState } from "react";
import { errorText } from "../../../lib/api";
import { shortStamp } from "../../../lib/dates";
import { useWorkspace } from "../../../lib/live";
import { Button, TextArea, useToast } from "../../../ui";
import type { TodoDetail as ClientDetail } from "../client";
import { activityLine } from "../parts/activity";
import { Md } from "../parts/Markdown";
import type { TodoEvent, TodoRecord } from "../parts/model";
import { assigneeOf } from "../parts/model";
import { useTodos } from "../store";

export const COMMENT_MAX = 8000;

export interface ActivityProps {
  todo: TodoRecord;
  events: readonly TodoEvent[];
  onDetail(detail: ClientDetail): void;
}

export function Activity({ todo, events, onDetail }: ActivityProps) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const me = ws.me?.id;
  const assignee = assigneeOf(todo);
  const other = assignee ? (todo.ownerId === me ? assignee : todo.ownerId) : null;

  const send = async () => {
    const body = text.trim();
    if (!body || busy) return;
    setBusy(true);
    try {
      onDetail(await store.api.comment(todo.id, body));
      setText("");
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="td-activity" aria-label="Activity">
      <h3 className="td-subhead">Activity</h3>
      <ol className="td-activity__list">
        {events.map((event) => {
          const author = event.authorId ? ws.member(event.authorId) : undefined;
          const line = activityLine(event, {
            author: author?.displayName ?? null,
            forName: event.forId ? ws.displayName(event.forId) : null,
            byPerson: author?.kind === "human",
          });
          return (
            <li key={event.id} className="td-activity__item">
              <div>
                {line.head} <span className="td-muted">{shortStamp(event.createdAt)}</span>
              </div>
              {line.below && <Md text={line.below} />}
            </li>
          );
        })}
      </ol>
      <TextArea
        rows={2}
        maxLength={COMMENT_MAX}
        aria-label="Comment"
        placeholder={other ? `Comment for ${ws.displayName(other)}…` : "Add a comment…"}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
            e.preventDefault();
            void send();
          }
        }}
      />
      <div className="td-actions">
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
