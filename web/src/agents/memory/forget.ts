// Forgetting a memory with a short undo: the memory hides at once and the request waits
// FORGET_UNDO_MS. Whatever still waits when its view goes, or the page is hidden or closed,
// is sent at once as a keepalive request, so closing the window doesn't keep it.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { browserPage, type PageEnv } from "../../lib/live/page";
import { useToast } from "../../ui";
import type { MemoryClient } from "./client";

export const FORGET_UNDO_MS = 4500;

/** Sends one forget; `keepalive` lets it outlive the page. */
export type SendForget = (keepalive: boolean) => Promise<unknown>;

export interface ForgetHooks {
  /** The server forgot it: drop it from the list. */
  onForgotten(memoryId: string): void;
  /** The server refused: it shows again. */
  onFailed(memoryId: string, error: unknown): void;
}

interface Waiting {
  timer: unknown;
  send: SendForget;
}

const NONE: ReadonlySet<string> = new Set();

/** The forgets of one view: those waiting out the undo and those on their way. */
export class ForgetQueue {
  private waiting = new Map<string, Waiting>();
  private hidden: ReadonlySet<string> = NONE;
  private listeners = new Set<() => void>();

  constructor(
    private page: PageEnv,
    private hooks: ForgetHooks,
    private delay = FORGET_UNDO_MS,
  ) {}

  subscribe = (fn: () => void): (() => void) => {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  };

  /** The ids hidden now: waiting or being sent. */
  getSnapshot = (): ReadonlySet<string> => this.hidden;

  /** Hides the memory and sends `send` after the undo window; false when it is already going. */
  forget(memoryId: string, send: SendForget): boolean {
    if (this.hidden.has(memoryId)) return false;
    const timer = this.page.setTimeout(() => this.sendNow(memoryId, false), this.delay);
    this.waiting.set(memoryId, { timer, send });
    this.setHidden(memoryId, true);
    return true;
  }

  /** Keeps the memory; false when it is no longer waiting. */
  undo(memoryId: string): boolean {
    const entry = this.waiting.get(memoryId);
    if (!entry) return false;
    this.page.clearTimeout(entry.timer);
    this.waiting.delete(memoryId);
    this.setHidden(memoryId, false);
    return true;
  }

  /** Sends every waiting forget now, as keepalive requests. */
  flush(): void {
    for (const id of [...this.waiting.keys()]) this.sendNow(id, true);
  }

  /** Flushes when the page is hidden or closed; returns the removal. */
  watchPage(): () => void {
    const stops = [
      this.page.listen("pagehide", () => this.flush()),
      this.page.listen("visibilitychange", () => {
        if (!this.page.visible()) this.flush();
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }

  private sendNow(memoryId: string, keepalive: boolean): void {
    const entry = this.waiting.get(memoryId);
    if (!entry) return;
    this.page.clearTimeout(entry.timer);
    this.waiting.delete(memoryId);
    let sent: Promise<unknown>;
    try {
      sent = entry.send(keepalive);
    } catch (error) {
      sent = Promise.reject(error);
    }
    sent.then(
      () => {
        this.hooks.onForgotten(memoryId);
        this.setHidden(memoryId, false);
      },
      (error: unknown) => {
        this.setHidden(memoryId, false);
        this.hooks.onFailed(memoryId, error);
      },
    );
  }

  private setHidden(memoryId: string, hide: boolean): void {
    if (this.hidden.has(memoryId) === hide) return;
    const next = new Set(this.hidden);
    if (hide) next.add(memoryId);
    else next.delete(memoryId);
    this.hidden = next;
    for (const fn of [...this.listeners]) fn();
  }
}

export interface UseForgetOptions {
  agentId: string;
  agentName: string;
  client: Pick<MemoryClient, "forget">;
  /** The server forgot it: drop it from the list. */
  onForgotten(memoryId: string): void;
  /** Shown when a refusal carries no message. */
  failText: string;
  page?: PageEnv;
}

export interface Forgetting {
  /** Memories being forgotten: hide them everywhere. */
  hidden: ReadonlySet<string>;
  forget(memoryId: string): void;
  undo(memoryId: string): void;
}

/** Forget with undo for one view; its waiting forgets are sent when the view goes. */
export function useForget(options: UseForgetOptions): Forgetting {
  const toast = useToast();
  const latest = useRef(options);
  useEffect(() => {
    latest.current = options;
  });
  const page = options.page ?? browserPage;
  const [queue] = useState(
    () =>
      new ForgetQueue(page, {
        onForgotten: (id) => latest.current.onForgotten(id),
        onFailed: (_id, error) => {
          const message = error instanceof Error && error.message ? error.message : "";
          toast(message || latest.current.failText, { tone: "danger" });
        },
      }),
  );
  const hidden = useSyncExternalStore(queue.subscribe, queue.getSnapshot, queue.getSnapshot);

  useEffect(() => {
    const stop = queue.watchPage();
    return () => {
      stop();
      queue.flush();
    };
  }, [queue]);

  const forget = useCallback(
    (memoryId: string) => {
      const { agentId, agentName, client } = latest.current;
      const send: SendForget = (keepalive) => client.forget(agentId, memoryId, { keepalive });
      if (!queue.forget(memoryId, send)) return;
      toast(`${agentName} will forget it`, {
        action: "Undo",
        onAction: () => queue.undo(memoryId),
        duration: FORGET_UNDO_MS,
      });
    },
    [queue, toast],
  );
  const undo = useCallback((memoryId: string) => void queue.undo(memoryId), [queue]);
  return { hidden, forget, undo };
}
