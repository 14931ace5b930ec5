// A fake shell (or plain browser) for the desktop tests.
import type { DesktopHost } from "./host";

export interface FakeHost extends DesktopHost {
  calls: { cmd: string; args: Record<string, unknown> | undefined }[];
  answers: Map<string, (args: Record<string, unknown> | undefined) => unknown>;
  emit(event: string, payload: unknown): void;
  listeners: Map<string, Set<(payload: unknown) => void>>;
}

export function fakeHost(inShell = true, userAgent = "Mozilla/5.0 (X11; Linux x86_64)"): FakeHost {
  const answers = new Map<string, (args: Record<string, unknown> | undefined) => unknown>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: FakeHost["calls"] = [];
  return {
    inShell,
    userAgent,
    calls,
    answers,
    listeners,
    invoke(cmd, args) {
      calls.push({ cmd, args });
      const answer = answers.get(cmd);
      if (!answer) return Promise.reject(`Unknown command: ${cmd}`);
      try {
        return Promise.resolve(answer(args));
      } catch (error) {
        return Promise.reject(error instanceof Error ? error.message : String(error));
      }
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
    emit(event, payload) {
      for (const fn of listeners.get(event) ?? []) fn(payload);
    },
  };
}
