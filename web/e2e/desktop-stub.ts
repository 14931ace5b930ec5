// A stand-in for the desktop shell's bridge in the main window that answers the desktop
// settings' commands the way the shell does (same arguments, same answer shapes, same
// refusals), keeps what they change, and can stream messages on the channels a page passes,
// such as the update download's progress. Install it before the first navigation.
import type { Page } from "@playwright/test";
import type { BridgeCall, BridgeHandler, BridgeStub } from "./bridge";

export interface DesktopBridge extends BridgeStub {
  /** The arguments of every call of one command, in order. */
  argsOf(cmd: string): unknown[];
  /** Sends a message on the channel with that number (as the page passed it). */
  send(channel: number, message: unknown): Promise<void>;
}

type Reply = { ok: true; value: unknown } | { ok: false; error: string };

export function desktopBridge(page: Page): DesktopBridge {
  const handlers = new Map<string, BridgeHandler>();
  const calls: BridgeCall[] = [];
  return {
    calls,
    argsOf: (cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    emit: (event, payload) =>
      page.evaluate(
        ([e, p]) =>
          (window as unknown as { __deskStubEmit(e: string, p: unknown): void }).__deskStubEmit(
            e,
            p,
          ),
        [event, payload] as const,
      ),
    send: (channel, message) =>
      page.evaluate(
        ([id, m]) =>
          (window as unknown as { __deskStubSend(id: number, m: unknown): void }).__deskStubSend(
            id,
            m,
          ),
        [channel, message] as const,
      ),
    async install(label = "main") {
      await page.exposeFunction(
        "__deskStubInvoke",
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
          __deskStubInvoke(cmd: string, args: unknown): Promise<PageReply>;
        };
        const listeners = new Map<string, Set<Listener>>();
        const channels = new Map<number, (m: unknown) => void>();
        let nextChannel = 1;
        w.__deskStubEmit = (event: string, payload: unknown) => {
          for (const fn of listeners.get(event) ?? []) fn({ event, payload });
        };
        w.__deskStubSend = (id: number, message: unknown) => channels.get(id)?.(message);
        const bridge = Object.freeze({
          label: windowLabel,
          invoke: async (cmd: string, args?: unknown) => {
            // Like the shell, the arguments travel as JSON: a channel becomes its number.
            const sent: unknown = JSON.parse(JSON.stringify(args ?? {}));
            const reply = await w.__deskStubInvoke(cmd, sent);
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

export interface Schedule {
  id: string;
  name: string;
  days: number[];
  start: string;
  end: string;
  enabled: boolean;
}

export interface KeepAwakeSettings {
  once: { until: number | null } | null;
  schedules: Schedule[];
  whileAgents: boolean;
  onlyOnPower: boolean;
  keepDisplay: boolean;
}

/** The keep-awake state record as the shell answers it (keys in sorted order). */
export function keepAwakeState(settings: KeepAwakeSettings, error: string | null = null) {
  const once = settings.once;
  return {
    active: once !== null,
    error,
    heldBackByBattery: false,
    onBattery: false,
    platform: "linux",
    reason: once ? { kind: "once", until: once.until } : null,
    settings,
    workingHere: 0,
  };
}

const TIME = /^\s*\+?\d+:\+?\d+\s*$/;

function readsAsTime(text: unknown): boolean {
  if (typeof text !== "string" || !TIME.test(text)) return false;
  const [h, m] = text.trim().replaceAll("+", "").split(":").map(Number);
  return h! <= 23 && m! <= 59;
}

export const UPDATE_SETUP = {
  version: "0.6.9",
  channel: "stable",
  endpoint: "https://downloads.pellmora.test/pellmora/desktop/latest.json",
  development: false,
  platform: "linux-x86_64",
  unattended: false,
};

/**
 * The desktop settings' side of the shell, kept in memory: keep-awake, the app icon,
 * opening at login and closing to the tray. Updates are left to each test.
 */
export function fakeDesktop(bridge: DesktopBridge) {
  const state = {
    settings: {
      once: null,
      schedules: [],
      whileAgents: false,
      onlyOnPower: true,
      keepDisplay: false,
    } as KeepAwakeSettings,
    icon: "signal",
    loginItem: false as boolean | null,
    closeToTray: false,
  };
  bridge.handle("keep_awake_state", () => keepAwakeState(state.settings));
  bridge.handle("keep_awake_set", (args) => {
    const next = (args as { settings: KeepAwakeSettings }).settings;
    for (const s of next.schedules) {
      if (!readsAsTime(s.start) || !readsAsTime(s.end)) {
        throw new Error(`"${s.name}" needs a start and an end time.`);
      }
      if (s.days.length === 0 || s.days.some((d) => d > 6)) {
        throw new Error(`"${s.name}" needs at least one day.`);
      }
    }
    state.settings = { ...next, once: next.once ?? null };
    return keepAwakeState(state.settings);
  });
  bridge.handle("keep_awake_once", (args) => {
    const { until, off } = (args ?? {}) as { until?: number | null; off?: boolean | null };
    state.settings = {
      ...state.settings,
      once: off ? null : { until: until ?? null },
    };
    return keepAwakeState(state.settings);
  });
  bridge.handle("app_icon", () => state.icon);
  bridge.handle("set_app_icon", (args) => {
    const name = (args as { name: string }).name;
    if (!["signal", "ink", "paper", "monogram"].includes(name)) {
      throw new Error(`Pellmora has no app icon called ${name}.`);
    }
    state.icon = name;
    return null;
  });
  bridge.handle("login_item_state", () => state.loginItem);
  bridge.handle("login_item_set", (args) => {
    state.loginItem = (args as { on: boolean }).on;
    return state.loginItem;
  });
  bridge.handle("tray_set_close_to_tray", (args) => {
    state.closeToTray = (args as { on: boolean }).on;
    return null;
  });
  bridge.handle("update_setup", () => UPDATE_SETUP);
  return state;
}
