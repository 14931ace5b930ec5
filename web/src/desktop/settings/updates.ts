// The desktop update state, one per page: asks the shell about updates, downloads and
// restarts, and checks quietly in the background.
import { defaultLocale, formatWith } from "../../lib/dates";
import { Channel, errorText } from "../../lib/native";
import { nativeHost, type DesktopHost } from "../host";

export interface UpdateSetup {
  version: string;
  channel: string;
  endpoint?: string;
  development: boolean;
  platform?: string;
  unattended: boolean;
}

export interface Available {
  version: string;
  current: string;
  notes: string | null;
  date: string | null;
}

export type UpdateStatus =
  | { phase: "off"; reason: string }
  | { phase: "idle" }
  | { phase: "checking" }
  | { phase: "latest" }
  | { phase: "available"; update: Available }
  | { phase: "downloading"; update: Available; downloaded: number; total: number | null }
  | { phase: "ready"; update: Available }
  | { phase: "error"; message: string; update?: Available };

export interface UpdateState {
  setup: UpdateSetup | null;
  status: UpdateStatus;
  checkedAt: number | null;
  dismissed: string | null;
}

export const OFF_OUTSIDE = "Updates come with the desktop app.";
export const OFF_DEVELOPMENT = "Updates are off in development.";
export const OFF_BROKEN = "This build can't update itself.";
export const FIRST_CHECK_MS = 20_000;
export const CHECK_EVERY_MS = 21_600_000;

/** Makes a channel for the install progress; tests pass their own. */
export type ChannelMaker = (onmessage: (message: unknown) => void) => unknown;

const nativeChannel: ChannelMaker = (onmessage) => new Channel(onmessage);

export class UpdateStore {
  private state: UpdateState;
  private listeners = new Set<() => void>();
  private setupAnswer: Promise<UpdateSetup | null> | null = null;
  private background = false;
  private checking: Promise<void> | null = null;

  constructor(
    private readonly host: DesktopHost = nativeHost,
    private readonly makeChannel: ChannelMaker = nativeChannel,
    private readonly now: () => number = Date.now,
  ) {
    this.state = {
      setup: null,
      status: host.inShell ? { phase: "idle" } : { phase: "off", reason: OFF_OUTSIDE },
      checkedAt: null,
      dismissed: null,
    };
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): UpdateState => this.state;

  private phase(): UpdateStatus["phase"] {
    return this.state.status.phase;
  }

  private set(change: Partial<UpdateState>): void {
    this.state = { ...this.state, ...change };
    for (const fn of [...this.listeners]) fn();
  }

  private status(status: UpdateStatus): void {
    this.set({ status });
  }

  /** "update_setup", asked once per page. */
  setup = (): Promise<UpdateSetup | null> => {
    if (!this.host.inShell) return Promise.resolve(null);
    this.setupAnswer ??= this.host.invoke("update_setup").then(
      (answer) => {
        const setup = answer as UpdateSetup;
        this.set({ setup });
        if (setup.development) this.status({ phase: "off", reason: OFF_DEVELOPMENT });
        return setup;
      },
      () => {
        this.status({ phase: "off", reason: OFF_BROKEN });
        return null;
      },
    );
    return this.setupAnswer;
  };

  check = (quiet = false): Promise<void> => {
    // One check at a time; a visible one joining a quiet one still shows "checking".
    if (this.checking) {
      if (!quiet && !this.busy()) this.status({ phase: "checking" });
      return this.checking;
    }
    this.checking = this.runCheck(quiet).finally(() => (this.checking = null));
    return this.checking;
  };

  private async runCheck(quiet: boolean): Promise<void> {
    const setup = await this.setup();
    if (!setup || setup.development || this.busy()) return;
    if (!quiet) this.status({ phase: "checking" });
    try {
      const found = (await this.host.invoke("update_check")) as Available | null;
      // An install the user started meanwhile keeps its own phase.
      if (this.busy()) return this.set({ checkedAt: this.now() });
      this.set({
        status: found ? { phase: "available", update: found } : { phase: "latest" },
        checkedAt: this.now(),
      });
    } catch (error) {
      const phase = this.phase();
      const show = !this.busy() && (!quiet || phase === "idle" || phase === "checking");
      this.set({
        ...(show ? { status: { phase: "error", message: errorText(error) } } : {}),
        checkedAt: this.now(),
      });
    }
  }

  /** Downloading, ready or off: no check starts, and none lands. */
  private busy(): boolean {
    const phase = this.phase();
    return phase === "downloading" || phase === "ready" || phase === "off";
  }

  install = async (): Promise<void> => {
    const s = this.state.status;
    let update = s.phase === "available" || s.phase === "error" ? s.update : undefined;
    if (!update) return;
    const retry = s.phase === "error";
    this.status({ phase: "downloading", update, downloaded: 0, total: null });
    if (retry) {
      // The shell drops the update it found once an install fails, so look again first.
      try {
        const found = (await this.host.invoke("update_check")) as Available | null;
        this.set({ checkedAt: this.now() });
        if (!found) return this.status({ phase: "latest" });
        update = found;
        this.status({ phase: "downloading", update, downloaded: 0, total: null });
      } catch (error) {
        this.set({
          status: { phase: "error", message: errorText(error), update },
          checkedAt: this.now(),
        });
        return;
      }
    }
    const onProgress = this.makeChannel((raw) => {
      const message = (raw ?? {}) as { event?: string; total?: unknown; downloaded?: unknown };
      const now = this.state.status;
      if (now.phase !== "downloading") return;
      if (message.event === "started") {
        this.status({ ...now, total: typeof message.total === "number" ? message.total : null });
      } else if (message.event === "progress" && typeof message.downloaded === "number") {
        this.status({ ...now, downloaded: message.downloaded });
      } else {
        this.status({ ...now });
      }
    });
    try {
      await this.host.invoke("update_install", { onProgress });
      this.status({ phase: "ready", update });
    } catch (error) {
      this.status({ phase: "error", message: errorText(error), update });
    } finally {
      (onProgress as { close?: () => void } | null)?.close?.();
    }
  };

  restart = async (): Promise<void> => {
    try {
      await this.host.invoke("update_restart");
    } catch (error) {
      const s = this.state.status;
      const update = "update" in s ? s.update : undefined;
      this.status({ phase: "error", message: errorText(error), update });
    }
  };

  dismiss = (version: string): void => this.set({ dismissed: version });

  /**
   * Quiet checks 20 s after setup answers and every 6 hours from that same moment; with
   * unattended updates an available one is installed and the program restarted.
   */
  startBackground = (): void => {
    if (this.background || !this.host.inShell) return;
    this.background = true;
    void this.setup().then((setup) => {
      if (!setup || setup.development) return;
      const quietCheck = async () => {
        await this.check(true);
        if (setup.unattended && this.phase() === "available") {
          await this.install();
          if (this.phase() === "ready") await this.restart();
        }
      };
      setTimeout(() => void quietCheck(), FIRST_CHECK_MS);
      setInterval(() => void quietCheck(), CHECK_EVERY_MS);
    });
  };
}

const MB = 1_048_576;

function mb(bytes: number): string {
  const n = bytes / MB;
  return `${bytes < 10 * MB ? n.toFixed(1) : n.toFixed(0)} MB`;
}

/** "3.2 MB" or "3.2 MB of 48 MB". */
export function downloadSizes(downloaded: number, total: number | null): string {
  return total === null ? mb(downloaded) : `${mb(downloaded)} of ${mb(total)}`;
}

/**
 * The calendar day of a release date such as "2025-03-14 9:26:53.0 +00:00:00", in the user's
 * locale; null when there is none. The day is the one written, whatever this computer's zone.
 */
export function releaseDay(date: string | null, locale = defaultLocale()): string | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date?.trim() ?? "");
  if (!m) return null;
  const day = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  if (Number.isNaN(day.getTime())) return null;
  return formatWith(day, locale, { day: "numeric", month: "long", year: "numeric" });
}

/** Whether the update banner shows. */
export function bannerUpdate(state: UpdateState): Available | null {
  const s = state.status;
  const update =
    s.phase === "available" || s.phase === "downloading" || s.phase === "ready"
      ? s.update
      : s.phase === "error"
        ? s.update
        : undefined;
  if (!update || update.version === state.dismissed) return null;
  return update;
}

/** The page's one update state. */
export const updates = new UpdateStore();
