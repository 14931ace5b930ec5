// "Check what it would recall for a question": asks the server 400 ms after typing stops and
// shows only the answer to the latest question.
import { Fragment, useEffect, useId, useRef, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import { browserPage, type PageEnv } from "../../../lib/live/page";
import { useMemoryClient } from "../../memory/client";
import { matchingWords } from "../../memory/rules";
import type { RecallAnswer } from "../../memory/types";
import {
  RECALL_SHOWN,
  recallHeadline,
  recallLeftOut,
  recallMatchLead,
  recallMoreMatches,
  recallNothingMatches,
} from "./phrases";

export const RECALL_QUIET_MS = 400;

export interface RecallCheckProps {
  agentId: string;
  agentName: string;
  chatId: string;
  viewerId: string;
  page?: PageEnv;
}

type Result = { message: string; answer: RecallAnswer } | { message: string; error: string };

export function RecallCheck({ agentId, agentName, chatId, viewerId, page }: RecallCheckProps) {
  const env = page ?? browserPage;
  const client = useMemoryClient();
  const id = useId();
  const [text, setText] = useState("");
  const [result, setResult] = useState<Result | null>(null);
  const asked = useRef(0);
  const message = text.trim();

  useEffect(() => {
    const mine = ++asked.current;
    if (!message) return;
    const timer = env.setTimeout(() => {
      client.testRecall(agentId, { askerId: viewerId, roomId: chatId, message }).then(
        (answer) => {
          if (mine === asked.current) setResult({ message, answer });
        },
        (error: unknown) => {
          if (mine === asked.current)
            setResult({ message, error: errorText(error) || "Couldn't check." });
        },
      );
    }, RECALL_QUIET_MS);
    return () => env.clearTimeout(timer);
  }, [agentId, chatId, client, env, message, viewerId]);

  const shown = message && result ? result : null;
  return (
    <div className="pm-chat-memory__recall">
      <h3 className="pm-chat-memory__heading" id={id}>
        Check what it would recall for a question
      </h3>
      <input
        aria-describedby={id}
        type="text"
        className="pm-input"
        placeholder={`A question, as you'd ask ${agentName} here`}
        aria-label={`A question, as you'd ask ${agentName} here`}
        value={text}
        autoFocus
        onChange={(e) => setText(e.target.value)}
      />
      <div className="pm-chat-memory__answer" aria-live="polite">
        {!message ? (
          <p className="pm-chat-memory__hint">
            Nothing is sent or counted: it shows what a run here would be given.
          </p>
        ) : shown && "error" in shown ? (
          <p className="pm-chat-memory__warning" role="alert">
            {shown.error}
          </p>
        ) : shown ? (
          <RecallAnswerView answer={shown.answer} message={shown.message} />
        ) : null}
      </div>
    </div>
  );
}

function RecallAnswerView({ answer, message }: { answer: RecallAnswer; message: string }) {
  const nothing = recallNothingMatches(answer);
  const more = recallMoreMatches(answer);
  const leftOut = recallLeftOut(answer);
  return (
    <>
      <p>
        {recallHeadline(answer)}
        {recallMatchLead(answer)}
      </p>
      {answer.matched.items.length > 0 && (
        <ul className="pm-chat-memory__matches">
          {answer.matched.items.slice(0, RECALL_SHOWN).map((item) => {
            const words = matchingWords(message, item.content);
            return (
              <li key={item.memoryId}>
                <span className="pm-chat-memory__content">{item.content}</span>
                {words.length > 0 && (
                  <span className="pm-chat-memory__matching">
                    Matches{" "}
                    {words.map((w, i) => (
                      <Fragment key={w}>
                        {i > 0 && ", "}
                        <mark>{w}</mark>
                      </Fragment>
                    ))}
                  </span>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {more && <p className="pm-chat-memory__hint">{more}</p>}
      {nothing && <p>{nothing}</p>}
      {leftOut && <p className="pm-chat-memory__hint">{leftOut}</p>}
    </>
  );
}
