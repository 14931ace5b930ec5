// The pending import request: the agent page leaves the id of a chat whose import dialog should
// open, and the chat view shown for that id takes it once. A request made before that view is
// on screen waits for it.
import { useEffect, useRef } from "react";

let pending: string | null = null;
const takers = new Set<() => void>();

/** Asks the chat view of `chatId` to open its import dialog (the agent page calls it). */
export function requestChatImport(chatId: string): void {
  pending = chatId;
  for (const take of [...takers]) take();
}

/** The chat id still waiting for its view, if any. */
export function pendingChatImport(): string | null {
  return pending;
}

/** Takes a pending import request for `chatId` once, while `enabled`, and calls `open`. */
export function usePendingImport(chatId: string, enabled: boolean, open: () => void): void {
  const openRef = useRef(open);
  useEffect(() => {
    openRef.current = open;
  }, [open]);

  useEffect(() => {
    if (!enabled) return;
    const take = () => {
      if (pending !== chatId) return;
      pending = null;
      openRef.current();
    };
    take();
    takers.add(take);
    return () => {
      takers.delete(take);
    };
  }, [chatId, enabled]);
}
