// The message half of the search: asked of the server 200 ms after the query, scope or filter
// last changed. Only the answer to what is asked now is ever shown: an earlier, slower answer
// is dropped, and a failure shows no messages.
import { useEffect, useRef, useState } from "react";
import type { Message } from "../lib/live";

export const MESSAGE_SEARCH_DELAY_MS = 200;
export const MESSAGES_SHOWN = 8;

export type SearchMessages = (query: string, roomId: string | null) => Promise<unknown>;

function messageOf(item: unknown): Message | null {
  if (!item || typeof item !== "object") return null;
  const held = (item as { message?: unknown }).message;
  const m = (held && typeof held === "object" ? held : item) as Partial<Message>;
  return typeof m.id === "string" && typeof m.roomId === "string" ? (m as Message) : null;
}

/** The messages of an answer: a list of results ({message}) or of messages, bare or wrapped. */
export function answerMessages(answer: unknown): Message[] {
  const list = Array.isArray(answer)
    ? answer
    : ((answer as { results?: unknown; messages?: unknown } | null)?.results ??
      (answer as { messages?: unknown } | null)?.messages);
  if (!Array.isArray(list)) return [];
  return list.map(messageOf).filter((m): m is Message => m !== null);
}

export interface MessageSearchState {
  /** The first results of the current question. */
  messages: Message[];
  /** How many results the current question found. */
  total: number;
  /** Asked (or about to be) and not answered yet. */
  pending: boolean;
}

interface Answer {
  key: string;
  messages: Message[];
  total: number;
}

/** `active` false asks nothing; the filter only makes part of the question's identity. */
export function useMessageSearch(
  search: SearchMessages,
  query: string,
  roomId: string | null,
  filter: string,
  active: boolean,
): MessageSearchState {
  const searchRef = useRef(search);
  useEffect(() => {
    searchRef.current = search;
  }, [search]);
  const key = active ? JSON.stringify([query, roomId, filter]) : null;
  const [answer, setAnswer] = useState<Answer | null>(null);
  useEffect(() => {
    if (key === null) return;
    let current = true;
    const timer = setTimeout(() => {
      searchRef.current(query, roomId).then(
        (reply) => {
          if (!current) return;
          const all = answerMessages(reply);
          setAnswer({ key, messages: all.slice(0, MESSAGES_SHOWN), total: all.length });
        },
        () => {
          if (current) setAnswer({ key, messages: [], total: 0 });
        },
      );
    }, MESSAGE_SEARCH_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [key, query, roomId]);
  const shown = key !== null && answer?.key === key ? answer : null;
  return {
    messages: shown?.messages ?? [],
    total: shown?.total ?? 0,
    pending: key !== null && !shown,
  };
}
