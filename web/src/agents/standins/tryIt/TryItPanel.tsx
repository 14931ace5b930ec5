// Try it: a message as if from a colleague, and what the stand-in would say to it. Nothing is
// posted; the answer is drawn by the real message row so it looks as it would in a conversation.
import { useEffect, useId, useMemo, useRef, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import { firstName, useWorkspace, type Member } from "../../../lib/live";
import { MessageItem, SampleMembersContext } from "../../../messages/row";
import type { MessageRecord } from "../../../messages/types";
import { Banner, Button, Field, Select, Spinner, TextArea } from "../../../ui";
import { useStandinsClient, type Preview } from "../client";
import { PLACES, type Place, type Plan } from "../plan";
import {
  MESSAGE_MAX,
  askerChoices,
  askerName,
  canTry,
  conversationChoices,
  previewAsk,
  resultView,
} from "./logic";
import "./tryIt.css";

export interface TryItPanelProps {
  /** The stand-in's own id; or, while setting one up, a computer and a plan. */
  agentId?: string;
  gatewayId?: string;
  plan?: Plan;
  /** With its own title and lead. */
  titled?: boolean;
}

interface Answer {
  /** What it was asked as: an answer for another agent or computer isn't shown. */
  target: string;
  preview: Preview;
  roomId: string | null;
  at: string;
}

export function TryItPanel({ agentId, gatewayId, plan, titled = false }: TryItPanelProps) {
  const ws = useWorkspace();
  const client = useStandinsClient();
  const titleId = useId();
  const me = ws.me;
  const first = firstName(me?.displayName);
  const target = agentId ?? gatewayId ?? "";

  const [message, setMessage] = useState("");
  const [place, setPlace] = useState<Place>("room_mentions");
  const [askerId, setAskerId] = useState("");
  const [roomId, setRoomId] = useState("");
  const [asking, setAsking] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [answer, setAnswer] = useState<Answer | null>(null);
  // Only the latest ask's answer counts, and none once the panel is gone.
  const latest = useRef(0);
  useEffect(
    () => () => {
      latest.current += 1;
    },
    [],
  );

  const askers = useMemo(() => askerChoices(ws.people, me?.id), [ws.people, me?.id]);
  const conversations = useMemo(
    () => conversationChoices(ws.state.conversations.values(), ws.conversationTitle),
    // The titles follow the members; the function itself is new on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [ws.state.conversations, ws.state.members],
  );

  const tryIt = async () => {
    setProblem(null);
    const asked = previewAsk(
      { message, place, roomId, asker: askerName(ws.state.members, askerId) },
      { agentId, gatewayId, plan },
    );
    if (asked.problem !== undefined) {
      setProblem(asked.problem);
      return;
    }
    const mine = ++latest.current;
    setAsking(true);
    setAnswer(null);
    try {
      const preview = await client.preview(asked.ask);
      if (mine !== latest.current) return;
      setAnswer({ target, preview, roomId: asked.ask.roomId, at: new Date().toISOString() });
    } catch (e) {
      if (mine === latest.current) setProblem(errorText(e));
    } finally {
      if (mine === latest.current) setAsking(false);
    }
  };

  const shown = answer && answer.target === target ? answer : null;

  return (
    <section
      className={`pm-standin-try${titled ? " pm-standin-try--titled" : ""}`}
      aria-labelledby={titled ? titleId : undefined}
      aria-label={titled ? undefined : "Try it"}
    >
      {titled && (
        <div>
          <h4 className="pm-standin-try__title" id={titleId}>
            Try it
          </h4>
          <p className="pm-standin-try__lead">
            Write a message as if from a colleague and see what it would say. Nothing is posted and
            nobody is told. It never answers you, {first}, so this is how you try it.
          </p>
        </div>
      )}
      <Field label="Message">
        <TextArea
          rows={3}
          maxLength={MESSAGE_MAX}
          placeholder={`Hey ${first}, are we still launching on November 3? I need to tell the client today.`}
          value={message}
          onChange={(e) => setMessage(e.target.value)}
        />
      </Field>
      <div className="pm-standin-try__where">
        <Field label="Where">
          <Select
            aria-label="Where"
            options={PLACES.map((p) => ({ value: p.id, label: p.label }))}
            value={place}
            onChange={(e) => setPlace(e.target.value as Place)}
          />
        </Field>
        <Field label="As if from">
          <Select
            aria-label="As if from"
            options={askers}
            value={askerId}
            onChange={(e) => setAskerId(e.target.value)}
          />
        </Field>
        <Field label="In" hint="Optional: its latest messages come before yours.">
          <Select
            aria-label="In"
            options={conversations}
            value={roomId}
            onChange={(e) => setRoomId(e.target.value)}
          />
        </Field>
      </div>
      <div className="pm-standin-try__actions">
        <Button
          variant="secondary"
          icon={asking ? undefined : "play"}
          disabled={asking || !canTry({ agentId, gatewayId })}
          aria-busy={asking || undefined}
          onClick={() => void tryIt()}
        >
          {asking ? (
            <>
              <span aria-hidden>
                <Spinner size={14} />
              </span>{" "}
              Asking…
            </>
          ) : (
            "Try it"
          )}
        </Button>
        {asking && (
          <span className="pm-standin-try__running">
            It runs on your computer, like a real reply.
          </span>
        )}
      </div>
      {problem && <Banner tone="danger">{problem}</Banner>}
      {shown && me && (
        <TryResult preview={shown.preview} me={me} roomId={shown.roomId} at={shown.at} />
      )}
    </section>
  );
}

function TryResult({
  preview,
  me,
  roomId,
  at,
}: {
  preview: Preview;
  me: Member;
  roomId: string | null;
  at: string;
}) {
  const view = useMemo(() => resultView(preview), [preview]);
  const said = view.said;
  const message = useMemo<MessageRecord | null>(
    () =>
      said && {
        id: "stand-in-try",
        roomId: roomId ?? "stand-in-try",
        parentId: null,
        kind: "message",
        authorMemberId: me.id,
        body: said.body,
        createdAt: at,
        standIn: { forMemberId: me.id, kind: said.kind },
      },
    [said, roomId, at, me.id],
  );
  // The row finds the viewer even before the members list has them.
  const people = useMemo(() => new Map([[me.id, me]]), [me]);
  return (
    <div className="pm-standin-try__result">
      {view.stance.warning ? (
        <Banner tone="warning" icon="triangle-alert">
          {view.stance.text}
        </Banner>
      ) : (
        <Banner tone="info" icon="circle-check">
          {view.stance.text}
        </Banner>
      )}
      {view.error && <Banner tone="danger">{view.error}</Banner>}
      {said && message && (
        <div className="pm-standin-try__said">
          <h5 className="pm-standin-try__heading">{said.heading}</h5>
          <SampleMembersContext.Provider value={people}>
            {/* Only to look at: nothing was posted, so nothing to act on. */}
            <div className="pm-standin-try__message" inert>
              <MessageItem
                message={message}
                conversation={undefined}
                inRoom={false}
                grouped={false}
                flash={false}
                threadOpen={false}
                unread={false}
                arrived={false}
              />
            </div>
          </SampleMembersContext.Provider>
        </div>
      )}
      {view.notes.length > 0 && (
        <ul className="pm-standin-try__notes">
          {view.notes.map((note, i) => (
            <li key={i}>{note}</li>
          ))}
        </ul>
      )}
    </div>
  );
}
