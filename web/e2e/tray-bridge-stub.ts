// A typed stand-in for the desktop shell's bridge in the tray panel's window (label "tray"):
// it answers commands from the test, records every command and page-to-page event the page
// sends, and pushes native events to the page. Install it before the first navigation.
import type { Page } from "@playwright/test";

export type TrayHandler = (args: unknown) => unknown | Promise<unknown>;

export interface TrayInvoke {
  cmd: string;
  args: unknown;
}

export interface TrayEmit {
  label: string;
  event: string;
  payload: unknown;
}

export interface TrayBridge {
  /** Commands the page invoked, in order. */
  invoked: TrayInvoke[];
  /** Page-to-page events the page sent, in order. */
  emitted: TrayEmit[];
  /** The arguments of every call of one command. */
  argsOf(cmd: string): unknown[];
  /** Answers a command; a handler that throws fails the page's call with its message. */
  handle(cmd: string, handler: TrayHandler): void;
  /** Makes sending page-to-page events fail with that message (null: succeed again). */
  failEmits(message: string | null): void;
  /** Pushes a native event to the page's listeners. */
  push(event: string, payload?: unknown): Promise<void>;
  install(): Promise<void>;
}

type Reply = { ok: true; value: unknown } | { ok: false; error: string };

export function trayBridge(page: Page): TrayBridge {
  const handlers = new Map<string, TrayHandler>();
  const invoked: TrayInvoke[] = [];
  const emitted: TrayEmit[] = [];
  let emitFailure: string | null = null;

  return {
    invoked,
    emitted,
    argsOf: (cmd) => invoked.filter((c) => c.cmd === cmd).map((c) => c.args),
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    failEmits: (message) => void (emitFailure = message),
    push: (event, payload = null) =>
      page.evaluate(
        ([e, p]) =>
          (window as unknown as { __trayStubPush(e: string, p: unknown): void }).__trayStubPush(
            e,
            p,
          ),
        [event, payload] as const,
      ),
    async install() {
      await page.exposeFunction(
        "__trayStubInvoke",
        async (cmd: string, args: unknown): Promise<Reply> => {
          invoked.push({ cmd, args });
          const handler = handlers.get(cmd);
          if (!handler) return { ok: true, value: null };
          try {
            return { ok: true, value: (await handler(args)) ?? null };
          } catch (error) {
            return { ok: false, error: error instanceof Error ? error.message : String(error) };
          }
        },
      );
      await page.exposeFunction(
        "__trayStubEmitTo",
        (label: string, event: string, payload: unknown): Reply => {
          emitted.push({ label, event, payload });
          return emitFailure ? { ok: false, error: emitFailure } : { ok: true, value: null };
        },
      );
      await page.addInitScript(() => {
        type PageReply = { ok: boolean; value?: unknown; error?: string };
        type Listener = (e: { event: string; payload: unknown }) => void;
        const w = window as unknown as Record<string, unknown> & {
          __trayStubInvoke(cmd: string, args: unknown): Promise<PageReply>;
          __trayStubEmitTo(label: string, event: string, payload: unknown): Promise<PageReply>;
        };
        const listeners = new Map<string, Set<Listener>>();
        w.__trayStubPush = (event: string, payload: unknown) => {
          for (const fn of listeners.get(event) ?? []) fn({ event, payload });
        };
        const settle = async (reply: Promise<PageReply>) => {
          const r = await reply;
          if (!r.ok) throw r.error;
          return r.value;
        };
        const bridge = Object.freeze({
          label: "tray",
          invoke: (cmd: string, args?: unknown) => settle(w.__trayStubInvoke(cmd, args ?? {})),
          channel: (onmessage: (m: unknown) => void) => ({
            id: 0,
            onmessage,
            toJSON: () => ({ __pellmoraChannel: 0 }),
            close() {},
          }),
          listen: (event: string, handler: Listener) => {
            const set = listeners.get(event) ?? new Set<Listener>();
            set.add(handler);
            listeners.set(event, set);
            return () => set.delete(handler);
          },
          emitTo: (label: string, event: string, payload?: unknown) =>
            settle(w.__trayStubEmitTo(label, event, payload ?? null)).then(() => undefined),
        });
        Object.defineProperty(window, "__PELLMORA__", { value: bridge });
        Object.defineProperty(window, "__PELLMORA_SHELL__", { value: true });
      });
    },
  };
}
