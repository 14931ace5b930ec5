// A typed stand-in for the desktop shell's bridge, installed into a page before it loads.
import type { Page } from "@playwright/test";

export type BridgeHandler = (args: unknown) => unknown | Promise<unknown>;

export interface BridgeCall {
  cmd: string;
  args: unknown;
}

export interface BridgeStub {
  /** Every command the page invoked, in order. */
  calls: BridgeCall[];
  /** Answers a command; a handler that throws rejects the page's call with its message. */
  handle(cmd: string, handler: BridgeHandler): void;
  /** Pushes a native event to the page's listeners. */
  emit(event: string, payload: unknown): Promise<void>;
  /** Puts the bridge into the page; call before the first navigation. */
  install(label?: string): Promise<void>;
}

export function bridgeStub(page: Page): BridgeStub {
  const handlers = new Map<string, BridgeHandler>();
  const calls: BridgeCall[] = [];
  return {
    calls,
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    emit: (event, payload) =>
      page.evaluate(
        ([e, p]) =>
          (
            window as unknown as { __pellmoraStubEmit(e: string, p: unknown): void }
          ).__pellmoraStubEmit(e, p),
        [event, payload] as const,
      ),
    async install(label = "main") {
      await page.exposeFunction("__pellmoraStubInvoke", async (cmd: string, args: unknown) => {
        calls.push({ cmd, args });
        const handler = handlers.get(cmd);
        if (!handler) return { ok: false, error: `Unknown command: ${cmd}` };
        try {
          return { ok: true, value: (await handler(args)) ?? null };
        } catch (error) {
          return { ok: false, error: error instanceof Error ? error.message : String(error) };
        }
      });
      await page.addInitScript((windowLabel: string) => {
        type Reply = { ok: boolean; value?: unknown; error?: string };
        const w = window as unknown as Record<string, unknown> & {
          __pellmoraStubInvoke(cmd: string, args: unknown): Promise<Reply>;
        };
        const listeners = new Map<string, Set<(e: { event: string; payload: unknown }) => void>>();
        w.__pellmoraStubEmit = (event: string, payload: unknown) => {
          for (const fn of listeners.get(event) ?? []) fn({ event, payload });
        };
        const bridge = Object.freeze({
          label: windowLabel,
          invoke: async (cmd: string, args?: unknown) => {
            const reply = await w.__pellmoraStubInvoke(cmd, args ?? {});
            if (!reply.ok) throw reply.error;
            return reply.value;
          },
          channel: (onmessage: (m: unknown) => void) => ({
            id: 0,
            onmessage,
            toJSON: () => ({ __pellmoraChannel: 0 }),
            close() {},
          }),
          listen: (event: string, handler: (e: { event: string; payload: unknown }) => void) => {
            const set = listeners.get(event) ?? new Set();
            set.add(handler);
            listeners.set(event, set);
            return () => set.delete(handler);
          },
          emitTo: async () => {},
        });
        Object.defineProperty(window, "__PELLMORA__", { value: bridge });
        Object.defineProperty(window, "__PELLMORA_SHELL__", { value: true });
      }, label);
    },
  };
}
