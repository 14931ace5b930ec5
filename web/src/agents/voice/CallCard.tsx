// A call in the chat: how it went, the work it handed over and its transcript.
import "./voice.css";
import { useEffect, useRef, useState } from "react";
import { firstName, useLive } from "../../lib/live";
import type { MessageRecord } from "../../messages/types";
import { Icon } from "../../ui";
import { useSecondTick } from "../runs/useSecondTick";
import { ActionChips } from "./ActionChips";
import { callerOf, callRecordOf, cardIcon, cardLine } from "./surfaces";
import type { SentTurn } from "./types";

const LATEST = 6;

function timeOf(at: string): string {
  const d = new Date(at);
  return Number.isFinite(d.getTime())
    ? d.toLocaleTimeString([], { hour: "numeric", minute: "2-digit" })
    : "";
}

function Turns({
  turns,
  caller,
  agent,
  live,
}: {
  turns: readonly SentTurn[];
  caller: string;
  agent: string;
  live: boolean;
}) {
  return (
    <ol className="pm-call-card__turns">
      {turns.map((t) => (
        <li key={t.id} data-role={t.role}>
          <span className="pm-call-card__who">{t.role === "caller" ? caller : agent}</span>{" "}
          <span>{t.text}</span>
          {!live && <time className="pm-call-card__at">{timeOf(t.at)}</time>}
        </li>
      ))}
    </ol>
  );
}

export function CallCard({ message }: { message: MessageRecord }) {
  const record = callRecordOf(message.voiceCall);
  const members = useLive((s) => s.members);
  const roomMembers = useLive(
    (s) => (s.conversations.get(message.roomId) ?? s.archived.get(message.roomId))?.memberIds,
  );
  const ref = useRef<HTMLDivElement>(null);
  const live = record?.status === "live";
  const now = useSecondTick(ref, live);
  const [all, setAll] = useState(false);
  const list = useRef<HTMLDivElement>(null);
  const turns = record?.transcript ?? [];
  useEffect(() => {
    if (live) list.current?.querySelector("li:last-child")?.scrollIntoView?.({ block: "nearest" });
  }, [live, turns.length]);
  if (!record) return null;
  const agentMember = record.agentId ? members.get(record.agentId) : undefined;
  const agent = agentMember?.displayName || "the agent";
  const callerId = callerOf(
    roomMembers,
    message.authorMemberId,
    (id) => id === record.agentId || members.get(id)?.kind === "agent",
  );
  const caller = firstName(callerId ? members.get(callerId)?.displayName : null);
  const actions = record.actions ?? [];
  const count = turns.length + (record.moreTurns ?? 0);
  return (
    <div ref={ref} className="pm-call-card" data-status={record.status}>
      <div className="pm-call-card__head">
        <Icon name={cardIcon(record)} size={18} />
        <strong>Call with {agent}</strong>
        <span className="pm-call-card__line">{cardLine(record, now)}</span>
      </div>
      {actions.length > 0 && (
        <div className="pm-call-card__work">
          <span>Handed to {agent}</span>
          <ActionChips actions={actions} />
        </div>
      )}
      {live && turns.length > 0 && (
        <div className="pm-call-card__live" ref={list}>
          <Turns turns={all ? turns : turns.slice(-LATEST)} caller={caller} agent={agent} live />
          {turns.length > LATEST && (
            <button type="button" className="pm-link" onClick={() => setAll(!all)}>
              {all ? "Latest only" : `All ${turns.length} lines`}
            </button>
          )}
        </div>
      )}
      {!live && count > 0 && (
        <details className="pm-call-card__transcript">
          <summary>
            Transcript · {count} {count === 1 ? "line" : "lines"}
          </summary>
          {!!record.moreTurns && <p>The first {record.moreTurns} lines aren't shown here.</p>}
          <Turns turns={turns} caller={caller} agent={agent} live={false} />
        </details>
      )}
    </div>
  );
}
