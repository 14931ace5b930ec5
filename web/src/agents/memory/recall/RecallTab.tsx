// Test recall: what a run of the agent would be given for one message from one person in one
// conversation. It only reads; nothing is sent or counted.
import { Fragment, useCallback, useId, useMemo, useState, type ReactNode } from "react";
import { useWorkspace } from "../../../lib/live";
import { Field, Icon, Select, TextInput, Isolate } from "../../../ui";
import { useMemoryClient } from "../client";
import { kindInfo, matchingWords } from "../rules";
import type { RecallGroup, RecallItem, RecallQuestion } from "../types";
import { useMemory } from "../view/context";
import {
  alsoGivenHeading,
  askerOptions,
  coreHeading,
  groupCount,
  leftOutNote,
  matchedHeading,
  recallPlaces,
  unseenLine,
} from "./logic";
import { useRecallTest, type Answered } from "./useRecallTest";
import "./recall.css";

export function RecallTab() {
  const { agent, viewerId, people, episodes, name, place } = useMemory();
  const { state } = useWorkspace();
  const client = useMemoryClient();
  const agentName = name(agent.id);
  const askedById = useId();
  const inId = useId();

  const askers = useMemo(
    () => askerOptions(people, viewerId, name(viewerId)),
    [people, viewerId, name],
  );
  const places = useMemo(
    () => recallPlaces(state.conversations.values(), agent.id, episodes, (id) => place(id)),
    [state.conversations, agent.id, episodes, place],
  );

  const [pickedAsker, setAsker] = useState(viewerId);
  const [pickedRoom, setRoom] = useState<string | null>(null);
  const [message, setMessage] = useState("");
  const askerId = askers.some((a) => a.value === pickedAsker) ? pickedAsker : viewerId;
  const room = places.find((p) => p.id === pickedRoom) ?? places[0] ?? null;

  const ask = useCallback(
    (question: RecallQuestion) => client.testRecall(agent.id, question),
    [client, agent.id],
  );
  const question = room ? { askerId, roomId: room.id, message } : null;
  const result = useRecallTest(ask, question);

  const lead = (
    <p className="pm-recall__lead">
      What a run of <Isolate>{agentName}</Isolate> would be given for one message: the core memories
      it may have, then the 12 that match best, limited to what the person asking can read. This
      only reads; nothing is sent or counted.
    </p>
  );
  if (!room) {
    return (
      <div className="pm-recall">
        {lead}
        <p className="pm-recall__state">You're not in any conversation to test it in.</p>
      </div>
    );
  }

  const asker = askerId === viewerId ? null : name(askerId);
  const last = result.status === "done" || result.status === "working" ? result.last : undefined;

  return (
    <div className="pm-recall">
      {lead}
      <div className="pm-recall__form">
        <div className="pm-recall__pick">
          <label className="pm-field__label" htmlFor={askedById}>
            Asked by
          </label>
          <Select
            id={askedById}
            options={askers}
            value={askerId}
            onChange={(e) => setAsker(e.target.value)}
          />
        </div>
        <div className="pm-recall__pick">
          <label className="pm-field__label" htmlFor={inId}>
            In
          </label>
          <Select
            id={inId}
            options={places.map((p) => ({ value: p.id, label: p.label }))}
            value={room.id}
            onChange={(e) => setRoom(e.target.value)}
          />
        </div>
        <Field
          className="pm-recall__message"
          label={asker ? `What ${asker} would ask ${agentName}` : `What you'd ask ${agentName}`}
        >
          <TextInput value={message} onChange={(e) => setMessage(e.target.value)} />
        </Field>
      </div>
      <p className="pm-recall__state" role="status">
        {result.status === "working" ? "Working it out…" : ""}
      </p>
      {result.status === "failed" ? (
        <p className="pm-recall__error" role="alert">
          {result.message}
        </p>
      ) : (
        last && <Answer last={last} stale={result.status === "working"} />
      )}
    </div>
  );
}

function Answer({ last, stale }: { last: Answered; stale: boolean }) {
  const { agent, name, place } = useMemory();
  const { answer, question } = last;
  const agentName = name(agent.id);
  const where = place(question.roomId);
  if (answer.notInRoom) {
    return (
      <p className="pm-recall__state" data-stale={stale || undefined}>
        <Isolate>{name(question.askerId)}</Isolate> isn't in {where.label}, so they can't ask{" "}
        <Isolate>{agentName}</Isolate> there.
      </p>
    );
  }
  const typed = question.message.trim() !== "";
  const prompt = answer.prompt ?? [];
  return (
    <div className="pm-recall__result" data-stale={stale || undefined} aria-busy={stale}>
      <div className="pm-recall__main">
        <Group title="Core" detail={coreHeading(answer)}>
          <Items
            group={answer.core}
            empty="No core memories reach this run."
            tag={() => "Pinned"}
          />
        </Group>
        <Group title="Matches this message" detail={matchedHeading(answer)}>
          <Items
            group={answer.matched}
            empty={
              typed
                ? "Nothing matches beyond the core memories."
                : "Type a message to see what matches it."
            }
            tag={() => "Matches"}
            words={(item) => matchingWords(question.message, item.content)}
          />
        </Group>
        {groupCount(answer.alsoGiven) > 0 && (
          <Group title="Also given" detail={alsoGivenHeading(answer)}>
            <Items
              group={answer.alsoGiven}
              empty=""
              tag={() => (answer.all ? "It may have it, and there are few" : "Newest")}
            />
          </Group>
        )}
        <Group title="The memory part of its prompt">
          <pre className="pm-recall__prompt">{prompt.length ? prompt.join("\n") : "(nothing)"}</pre>
        </Group>
      </div>
      <div className="pm-recall__side">
        <Group title="Left out, though they match">
          <Items
            group={answer.leftOut}
            empty="Nothing that matches is left out."
            tag={(item) => item.reason || "Not for this run"}
          />
        </Group>
        <p className="pm-recall__note">{leftOutNote(agentName, where)}</p>
      </div>
    </div>
  );
}

function Group({
  title,
  detail,
  children,
}: {
  title: string;
  detail?: string;
  children: ReactNode;
}) {
  const id = useId();
  return (
    <section className="pm-recall__group" aria-labelledby={id}>
      <h3 className="pm-recall__heading">
        <span id={id}>{title}</span>
        {detail && <span className="pm-recall__count">{detail}</span>}
      </h3>
      {children}
    </section>
  );
}

function Items({
  group,
  empty,
  tag,
  words,
}: {
  group: RecallGroup | null | undefined;
  empty: string;
  tag(item: RecallItem): string;
  words?(item: RecallItem): string[];
}) {
  const { place } = useMemory();
  const items = group?.items ?? [];
  const unseen = group?.unseen ?? 0;
  if (items.length === 0 && unseen === 0) {
    return empty ? <p className="pm-recall__empty">{empty}</p> : null;
  }
  return (
    <ul className="pm-recall__items">
      {items.map((item) => {
        const marked = words?.(item) ?? [];
        return (
          <li key={item.memoryId} className="pm-recall__item" data-memory={item.memoryId}>
            <Icon name={kindInfo(item.kind).icon} size={14} className="pm-recall__kind" />
            <div className="pm-recall__item-body">
              <span className="pm-recall__content">{item.content}</span>
              <span className="pm-recall__meta">
                {tag(item)}
                {marked.map((w) => (
                  <Fragment key={w}>
                    {" "}
                    <mark className="pm-recall__word">{w}</mark>
                  </Fragment>
                ))}
                {item.privateFrom &&
                  ` · private ${place(item.privateFrom, item.privateFrom).label}`}
              </span>
            </div>
          </li>
        );
      })}
      {unseen > 0 && <li className="pm-recall__unseen">{unseenLine(unseen)}</li>}
    </ul>
  );
}
