// A typed stand-in for the desktop shell's bridge, installed into a page before it loads:
// arguments travel as JSON as they do to the shell, and channels the page passes can be sent
// messages (an update's download progress).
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
  /** The arguments of every call of one command, in order. */
  argsOf(cmd: string): unknown[];
  /** Sends a message on the channel with that number (as the page passed it). */
  send(channel: number, message: unknown): Promise<void>;
  /** Puts the bridge into the page; call before the first navigation. */
  install(label?: string): Promise<void>;
}

type Reply = { ok: true; value: unknown } | { ok: false; error: string };

export function bridgeStub(page: Page): BridgeStub {
  const handlers = new Map<string, BridgeHandler>();
  const calls: BridgeCall[] = [];
  return {
    calls,
    argsOf: (cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    emit: (event, payload) =>
      page.evaluate(
        ([e, p]) =>
          (
            window as unknown as { __pellmoraStubEmit(e: string, p: unknown): void }
          ).__pellmoraStubEmit(e, p),
        [event, payload] as const,
      ),
    send: (channel, message) =>
      page.evaluate(
        ([id, m]) =>
          (
            window as unknown as { __pellmoraStubSend(id: number, m: unknown): void }
          ).__pellmoraStubSend(id, m),
        [channel, message] as const,
      ),
    async install(label = "main") {
      await page.exposeFunction(
        "__pellmoraStubInvoke",
        async (cmd: string, args: unknown): Promise<Reply> => {
          calls.push({ cmd, args });
          const handler = handlers.get(cmd);
          if (!handler) return { ok: false, error: `command ${cmd} not found` };
          try {
            return { ok: true, value: (await handler(args)) ?? null };
          } catch (error) {
            return { ok: false, error: error instanceof Error ? error.message : String(error) };
          }
        },
      );
      await page.addInitScript((windowLabel: string) => {
        type PageReply = { ok: boolean; value?: unknown; error?: string };
        type Listener = (e: { event: string; payload: unknown }) => void;
        const w = window as unknown as Record<string, unknown> & {
          __pellmoraStubInvoke(cmd: string, args: unknown): Promise<PageReply>;
        };
        const toBase64 = (data: ArrayBuffer | ArrayBufferView) => {
          const bytes =
            data instanceof ArrayBuffer
              ? new Uint8Array(data)
              : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
          let text = "";
          for (let i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          }
          return btoa(text);
        };
        const listeners = new Map<string, Set<Listener>>();
        const channels = new Map<number, (m: unknown) => void>();
        let nextChannel = 1;
        w.__pellmoraStubEmit = (event: string, payload: unknown) => {
          for (const fn of listeners.get(event) ?? []) fn({ event, payload });
        };
        w.__pellmoraStubSend = (id: number, message: unknown) => channels.get(id)?.(message);
        const bridge = Object.freeze({
          label: windowLabel,
          invoke: async (cmd: string, args?: unknown, options?: { headers?: unknown }) => {
            // Like the shell, the arguments travel as JSON: a channel becomes its number. The
            // raw-body form arrives as {body (base64), headers}.
            const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
            const sent: unknown = raw
              ? {
                  body: toBase64(args as ArrayBuffer | ArrayBufferView),
                  headers: options?.headers ?? {},
                }
              : JSON.parse(JSON.stringify(args ?? {}));
            const reply = await w.__pellmoraStubInvoke(cmd, sent);
            if (!reply.ok) throw reply.error;
            return reply.value;
          },
          channel: (onmessage: (m: unknown) => void) => {
            const id = nextChannel++;
            channels.set(id, onmessage);
            return Object.freeze({
              id,
              toJSON: () => ({ __pellmoraChannel: id }),
              close: () => void channels.delete(id),
            });
          },
          listen: (event: string, handler: Listener) => {
            const set = listeners.get(event) ?? new Set<Listener>();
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
