// Answers the desktop settings' commands the way the shell does (same arguments, same answer
// shapes, same refusals) and keeps what they change.
import { bridgeStub, type BridgeStub } from "./bridge";

/** The desktop settings' stand-in is the ordinary bridge stub with the handlers below. */
export type DesktopBridge = BridgeStub;
export const desktopBridge = bridgeStub;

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
