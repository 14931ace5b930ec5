import { useRef, useSyncExternalStore } from "react";
import {
  relayQueue,
  subscribeRelayQueue,
  type AnswerEntry,
  type RelayQueueState,
  type WaitingForm,
} from "./queue";

export function useRelayQueue(): RelayQueueState {
  return useSyncExternalStore(subscribeRelayQueue, relayQueue, relayQueue);
}

interface MessageNotes {
  waiting: readonly WaitingForm[];
  answers: readonly AnswerEntry[];
}

const NONE: MessageNotes = { waiting: [], answers: [] };

const sameList = <T>(a: readonly T[], b: readonly T[]) =>
  a.length === b.length && a.every((x, i) => x === b[i]);

/**
 * One message's waiting forms and answers for this viewer. Every row reads this, so a change
 * elsewhere in the queue leaves the other rows alone.
 */
export function useMessageNotes(viewerId: string, messageId: string): MessageNotes {
  const held = useRef<{ key: string; state: RelayQueueState; value: MessageNotes } | null>(null);
  const key = `${viewerId}\n${messageId}`;
  const read = () => {
    const state = relayQueue();
    const last = held.current?.key === key ? held.current : null;
    if (last && last.state === state) return last.value;
    const mine = <T extends { viewerId: string; messageId: string }>(list: readonly T[]) =>
      list.filter((e) => e.viewerId === viewerId && e.messageId === messageId);
    const waiting = mine(state.waiting);
    const answers = mine(state.answers);
    let value: MessageNotes = waiting.length || answers.length ? { waiting, answers } : NONE;
    if (last && sameList(last.value.waiting, waiting) && sameList(last.value.answers, answers))
      value = last.value;
    held.current = { key, state, value };
    return value;
  };
  return useSyncExternalStore(subscribeRelayQueue, read, read);
}
