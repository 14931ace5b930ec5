// The list of apps the user can open: loaded while the workspace has apps, a newer answer
// always winning over an older one, and reloaded after a short quiet once apps change.
import type { LiveEvent } from "../lib/live";
import type { App } from "./types";

export const QUIET_RELOAD_MS = 300;

export interface AppsListState {
  apps: readonly App[];
  loaded: boolean;
}

const EMPTY: AppsListState = { apps: [], loaded: false };

export class AppsList {
  private state: AppsListState = EMPTY;
  private listeners = new Set<() => void>();
  private asked = 0;
  private quiet: ReturnType<typeof setTimeout> | null = null;
  private enabled = false;
  private stopped = false;

  constructor(
    private load: () => Promise<App[]>,
    private onError: (error: unknown) => void = () => {},
  ) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getSnapshot = (): AppsListState => this.state;

  private set(next: AppsListState): void {
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }

  /** Without the feature the list is empty and counts as loaded. */
  setEnabled(on: boolean): void {
    this.enabled = on;
    if (on) void this.refresh();
    else {
      this.asked++;
      this.cancelQuiet();
      this.set({ apps: [], loaded: true });
    }
  }

  /** Asks again; an answer to an older request is dropped. */
  refresh = async (): Promise<void> => {
    if (!this.enabled || this.stopped) return;
    const mine = ++this.asked;
    try {
      const apps = await this.load();
      if (mine !== this.asked || this.stopped) return;
      this.set({ apps, loaded: true });
    } catch (error) {
      if (mine !== this.asked || this.stopped) return;
      this.set({ apps: this.state.apps, loaded: true });
      this.onError(error);
    }
  };

  /** Folds in one fresher copy of an app, as an action's answer gives it. */
  put(app: App): void {
    const at = this.state.apps.findIndex((a) => a.id === app.id);
    const apps = [...this.state.apps];
    if (app.archivedAt) {
      if (at >= 0) apps.splice(at, 1);
    } else if (at >= 0) apps[at] = app;
    else apps.unshift(app);
    this.set({ ...this.state, apps });
  }

  /** Realtime: app events from the app channel, and conversation events. */
  onEvent = (event: LiveEvent): void => {
    if (!this.enabled) return;
    switch (event.type) {
      case "app.removed": {
        const id = event.appId;
        if (typeof id === "string" && this.state.apps.some((a) => a.id === id))
          this.set({ ...this.state, apps: this.state.apps.filter((a) => a.id !== id) });
        this.reloadSoon();
        break;
      }
      case "app.changed":
      case "conversation.removed":
        this.reloadSoon();
        break;
    }
  };

  private reloadSoon(): void {
    this.cancelQuiet();
    this.quiet = setTimeout(() => {
      this.quiet = null;
      void this.refresh();
    }, QUIET_RELOAD_MS);
  }

  private cancelQuiet(): void {
    if (this.quiet !== null) clearTimeout(this.quiet);
    this.quiet = null;
  }

  stop(): void {
    this.stopped = true;
    this.cancelQuiet();
  }
}
