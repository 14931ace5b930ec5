// The question asked before joining when that would end something: another huddle or a call.
import { useCallback, useRef, useState } from "react";
import { Button } from "../../ui/Button";
import { Modal } from "../../ui/Modal";
import type { Ask } from "./engine";

/** One question at a time; a new one answers the open one with no. */
export function useAsk() {
  const [asking, setAsking] = useState<Ask | null>(null);
  const resolve = useRef<((yes: boolean) => void) | null>(null);
  const answer = useCallback((yes: boolean) => {
    const done = resolve.current;
    resolve.current = null;
    setAsking(null);
    done?.(yes);
  }, []);
  const ask = useCallback(
    (question: Ask) =>
      new Promise<boolean>((done) => {
        resolve.current?.(false);
        resolve.current = done;
        setAsking(question);
      }),
    [],
  );
  return { ask, asking, answer };
}

export function GuardDialog({ ask, onAnswer }: { ask: Ask; onAnswer(yes: boolean): void }) {
  return (
    <Modal
      width={420}
      header={ask.title}
      onClose={() => onAnswer(false)}
      footer={
        <>
          <Button variant="secondary" onClick={() => onAnswer(false)}>
            Cancel
          </Button>
          <Button variant="primary" onClick={() => onAnswer(true)}>
            {ask.confirm}
          </Button>
        </>
      }
    >
      <p>{ask.body}</p>
    </Modal>
  );
}
