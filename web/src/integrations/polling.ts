// Waiting for a sign-in finished in the browser: the record is reloaded every 3 seconds and
// whenever the window gains focus, at most 40 times, and the wait ends silently at its limit.
// Both the Bitbucket and the GitHub cards wait through this one controller.
import { useCallback, useEffect, useRef, useState } from "react";

export const POLL_EVERY_MS = 3000;
export const POLL_TRIES = 40;

export interface PollOptions<T> {
  load: () => Promise<T>;
  /** Whether the answer is the one waited for. */
  done: (answer: T) => boolean;
  /** Called once with the answer that ended the wait. */
  onDone: (answer: T) => void;
  every?: number;
  tries?: number;
  /** Where focus is heard; the page's window by default. */
  win?: Pick<Window, "addEventListener" | "removeEventListener">;
  /** Called once when the wait ends without success (its limit or a stop). */
  onEnd?: () => void;
}

/** Starts waiting; the returned function stops it. A late answer after a stop does nothing. */
export function startPolling<T>(options: PollOptions<T>): () => void {
  const { load, done, onDone, every = POLL_EVERY_MS, tries = POLL_TRIES } = options;
  const win = options.win ?? window;
  let left = tries;
  let stopped = false;
  let inFlight = false;

  const stop = (succeeded: boolean) => {
    if (stopped) return;
    stopped = true;
    clearInterval(timer);
    win.removeEventListener("focus", onFocus);
    if (!succeeded) options.onEnd?.();
  };

  const poll = () => {
    // A focus while a reload runs waits for that reload rather than asking twice.
    if (stopped || inFlight) return;
    left -= 1;
    inFlight = true;
    load().then(
      (answer) => {
        inFlight = false;
        if (stopped) return;
        if (done(answer)) {
          stop(true);
          onDone(answer);
        } else if (left <= 0) stop(false);
      },
      () => {
        // A failed reload counts as a try; the next one may answer.
        inFlight = false;
        if (!stopped && left <= 0) stop(false);
      },
    );
  };
  const onFocus = () => poll();

  const timer = setInterval(poll, every);
  win.addEventListener("focus", onFocus);
  return () => stop(false);
}

export interface SignInWait {
  waiting: boolean;
  start<T>(options: Omit<PollOptions<T>, "onEnd" | "win">): void;
  stop(): void;
}

/**
 * One wait at a time for a card: a new start replaces the old one; it stops on unmount and
 * when `scope` changes (another workspace).
 */
export function useSignInWait(scope: unknown): SignInWait {
  const [waiting, setWaiting] = useState(false);
  const current = useRef<(() => void) | null>(null);

  const stop = useCallback(() => {
    const end = current.current;
    current.current = null;
    end?.();
  }, []);

  useEffect(() => stop, [scope, stop]);

  const start = useCallback(
    <T>(options: Omit<PollOptions<T>, "onEnd" | "win">) => {
      stop();
      setWaiting(true);
      let mine: (() => void) | null = null;
      const finish = () => {
        if (current.current === mine) current.current = null;
        setWaiting(false);
      };
      mine = startPolling({
        ...options,
        onDone: (answer) => {
          finish();
          options.onDone(answer);
        },
        onEnd: finish,
      });
      current.current = mine;
    },
    [stop],
  );

  return { waiting, start, stop };
}
