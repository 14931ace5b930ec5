// Mentions, today's runs, to-dos and the last run.
import { Avatar, Button } from "../ui";
import type { NavTarget } from "./host";
import type { LastRun, RunsToday, Snapshot, Todos } from "./model";
import { AllClear, CardHeading, TrayLink } from "./parts";
import {
  MAX_SHOWN_CONVERSATIONS,
  lastRunHeading,
  mentionsRest,
  runsMeta,
  timeOfRun,
  todosMeta,
  todosNeedAttention,
} from "./texts";

type Open = (target: NavTarget) => void;

export function MentionsCard({ snapshot, open }: { snapshot: Snapshot; open: Open }) {
  const shown = snapshot.conversations.slice(0, MAX_SHOWN_CONVERSATIONS);
  return (
    <section className="tp-card">
      <CardHeading icon="at-sign">Mentions</CardHeading>
      {shown.length === 0 ? (
        <AllClear>All caught up</AllClear>
      ) : (
        <>
          <p className="tp-line">
            <b className="tp-num">{snapshot.mentions}</b> {mentionsRest(snapshot)}
          </p>
          <ul className="tp-list">
            {shown.map((c) => (
              <li key={c.id}>
                <button type="button" onClick={() => open({ kind: "conversation", id: c.id })}>
                  <span className="tp-ellipsis">{c.title}</span>
                  {c.mentions > 0 ? (
                    <span className="tp-count tp-count--mention">@{c.mentions}</span>
                  ) : (
                    <span className="tp-count">{c.unread}</span>
                  )}
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}

export function RunsCard({ runs }: { runs: RunsToday }) {
  const meta = runsMeta(runs);
  return (
    <section className="tp-card">
      <CardHeading icon="activity">Runs today</CardHeading>
      <p className="tp-line">
        <b className="tp-num">{runs.count}</b> {runs.count === 1 ? "run" : "runs"}
      </p>
      {meta && <p className="tp-meta">{meta}</p>}
    </section>
  );
}

export function TodosCard({ todos, open }: { todos: Todos; open: Open }) {
  const meta = todosMeta(todos);
  return (
    <section className={`tp-card${todosNeedAttention(todos) ? " tp-card--attention" : ""}`}>
      <CardHeading icon="list-checks">To-dos</CardHeading>
      <p className="tp-line">
        <b className="tp-num">{todos.open}</b> open
      </p>
      {meta && <p className="tp-meta">{meta}</p>}
      <TrayLink onClick={() => open({ kind: "todos" })}>Open to-dos</TrayLink>
    </section>
  );
}

export interface LastRunCardProps {
  last: LastRun;
  locale: string;
  open: Open;
}

export function LastRunCard({ last, locale, open }: LastRunCardProps) {
  const failed = last.status === "failed";
  return (
    <section className={`tp-card tp-wide tp-recent${failed ? " tp-recent--failed" : ""}`}>
      <div className="tp-card__row">
        <Avatar kind="agent" name={last.agentName} size={28} />
        <div className="tp-card__text">
          <h2 className="tp-h">{lastRunHeading(last.agentName, last.status, last.where)}</h2>
          <p className="tp-meta">{timeOfRun(last.at, locale)}</p>
        </div>
        <Button
          variant="secondary"
          size="sm"
          onClick={() => open({ kind: "conversation", id: last.conversationId })}
        >
          {failed ? "See why" : "Review"}
        </Button>
      </div>
    </section>
  );
}
