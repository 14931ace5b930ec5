// Asking the recall test again on every change: a changed message after a moment of quiet,
// anything else at once. Only the answer to the latest question counts.
import { useEffect, useRef, useState } from "react";
import type { RecallAnswer, RecallQuestion } from "../types";
import { MESSAGE_QUIET_MS } from "./logic";

export type RecallResult =
  | { status: "idle" }
  | { status: "working"; last?: Answered }
  | { status: "done"; last: Answered }
  | { status: "failed"; message: string };

export interface Answered {
  question: RecallQuestion;
  answer: RecallAnswer;
}

export function useRecallTest(
  ask: (question: RecallQuestion) => Promise<RecallAnswer>,
  question: RecallQuestion | null,
): RecallResult {
  const [result, setResult] = useState<RecallResult>({ status: "idle" });
  const latest = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const previous = useRef<RecallQuestion | null>(null);
  // The latest way to ask; a new one alone is no reason to ask again.
  const askRef = useRef(ask);
  useEffect(() => {
    askRef.current = ask;
  }, [ask]);
  const askerId = question?.askerId;
  const roomId = question?.roomId;
  const message = question?.message;

  useEffect(() => {
    const before = previous.current;
    const now =
      askerId !== undefined && roomId !== undefined
        ? { askerId, roomId, message: message ?? "" }
        : null;
    previous.current = now;
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const run = (q: RecallQuestion) => {
      const id = ++latest.current;
      setResult((r) => ({
        status: "working",
        last: r.status === "done" || r.status === "working" ? r.last : undefined,
      }));
      askRef.current(q).then(
        (answer) => {
          if (id === latest.current) setResult({ status: "done", last: { question: q, answer } });
        },
        (error: unknown) => {
          if (id !== latest.current) return;
          const text = error instanceof Error && error.message ? error.message : "";
          setResult({ status: "failed", message: text || "Couldn't work it out." });
        },
      );
    };
    if (!now) {
      latest.current++;
      setResult((r) => (r.status === "idle" ? r : { status: "idle" }));
      return;
    }
    const onlyMessage =
      !!before &&
      before.askerId === now.askerId &&
      before.roomId === now.roomId &&
      before.message !== now.message;
    if (onlyMessage) {
      timer.current = setTimeout(() => {
        timer.current = null;
        run(now);
      }, MESSAGE_QUIET_MS);
    } else {
      run(now);
    }
  }, [askerId, roomId, message]);

  // Nothing pending outlives the tab; an answer after that is dropped.
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
      previous.current = null;
      latest.current++;
    },
    [],
  );

  return result;
}
