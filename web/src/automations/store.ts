// The automations of a room (or of every room the viewer is in), kept fresh: one list per
// workspace and room, shared by the page, the sidebar entry and the room's tab. It reloads every
// 30 s, when the window gains focus, and 400 ms after the last run event or run marker that
// concerns it; the latest answer wins. Framework-free so timing is tested without React.
import type { PageEnv } from "../lib/live/page";
import type { LiveEvent } from "../lib/live/types";
import type { Automation } from "./types";

export const POLL_MS = 30_000;
export const EVENT_RELOAD_MS = 400;

/** Agent run states after which a listed automation's last run has finished. */
const FINISHED = new Set(["succeeded", "failed", "cancelled", "declined"]);

export interface ListSnapshot {
  automations: readonly Automation[];
  /** The last load's failure, worded for the user; the list is then empty. */
  error: string | null;
  /** An answer (or a failure) has come in. */
  loaded: boolean;
}

export interface ListDeps {
  load(roomId: string | null): Promise<Automation[]>;
  /** A failed load as the user reads it (an older server says so). */
  describeError(error: unknown): string;
  page: Pick<PageEnv, "setTimeout" | "clearTimeout" | "setInterval" | "clearInterval" | "listen">;
  /** Every workspace event; returns the removal. */
  onEvent(listener: (event: LiveEvent) => void): () => void;
}

const EMPTY: ListSnapshot = Object.freeze({ automations: [], error: null, loaded: false });

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === "object";

export class AutomationsList {
  private snapshot: ListSnapshot = EMPTY;
  private readonly listeners = new Set<() => void>();
  /** The last load asked for, and the newest whose answer is shown. */
  private asked = 0;
  private shown = 0;
  private debounce: unknown = null;
  private stopWatching: (() => void) | null = null;
  /** Agent runs started from here (a run or trial) before the list knows them, by automation. */
  private readonly noted = new Map<string, string>();

  constructor(
    readonly roomId: string | null,
    private readonly deps: ListDeps,
  ) {}

  getSnapshot = (): ListSnapshot => this.snapshot;

  /** The first subscriber starts the loads and the watching; the last one stops them. */
  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    if (this.listeners.size === 1) this.start();
    return () => {
      if (!this.listeners.delete(listener)) return;
      if (this.listeners.size === 0) this.stop();
    };
  };

  reload = (): void => {
    const seq = ++this.asked;
    this.deps.load(this.roomId).then(
      (automations) => {
        if (seq > this.shown) this.answer(seq, { automations, error: null, loaded: true });
      },
      (error: unknown) => {
        if (seq > this.shown) {
          this.answer(seq, {
            automations: [],
            error: this.deps.describeError(error),
            loaded: true,
          });
        }
      },
    );
  };

  /** A workspace event: reloads shortly when it says one of these automations ran. */
  receive = (event: LiveEvent): void => {
    if (this.concerns(event)) this.reloadSoon();
  };

  /**
   * A saved or changed automation takes its place in the list (or joins it, when it belongs
   * here). Answers to loads asked before it are dropped: they predate the change.
   */
  put(automation: Automation): void {
    if (this.roomId && automation.roomId !== this.roomId) return;
    if (automation.lastRun?.runId) this.noted.set(automation.id, automation.lastRun.runId);
    const list = this.snapshot.automations;
    const at = list.findIndex((a) => a.id === automation.id);
    const next = at < 0 ? [...list, automation] : list.map((a, i) => (i === at ? automation : a));
    this.shown = this.asked;
    this.set({ ...this.snapshot, automations: next });
  }

  remove(id: string): void {
    const list = this.snapshot.automations;
    if (!list.some((a) => a.id === id)) return;
    this.noted.delete(id);
    this.shown = this.asked;
    this.set({ ...this.snapshot, automations: list.filter((a) => a.id !== id) });
  }

  /** An agent run one of these automations started here, watched until the list knows it. */
  noteRun(automationId: string, runId: string | null | undefined): void {
    if (runId) this.noted.set(automationId, runId);
  }

  private concerns(event: LiveEvent): boolean {
    if (event.type === "run.updated") {
      const run = event.run;
      if (!isObject(run) || typeof run.id !== "string") return false;
      if (!FINISHED.has(String(run.status))) return false;
      return this.watches(run.id);
    }
    if (event.type === "message.created") {
      const message = event.message;
      if (!isObject(message)) return false;
      const system = message.system;
      if (!isObject(system) || system.event !== "automation_run") return false;
      return !this.roomId || message.roomId === this.roomId;
    }
    return false;
  }

  private watches(runId: string): boolean {
    for (const a of this.snapshot.automations) if (a.lastRun?.runId === runId) return true;
    for (const id of this.noted.values()) if (id === runId) return true;
    return false;
  }

  private reloadSoon(): void {
    const { page } = this.deps;
    if (this.debounce !== null) page.clearTimeout(this.debounce);
    this.debounce = page.setTimeout(() => {
      this.debounce = null;
      this.reload();
    }, EVENT_RELOAD_MS);
  }

  private start(): void {
    const { page } = this.deps;
    const interval = page.setInterval(this.reload, POLL_MS);
    const offFocus = page.listen("focus", this.reload);
    const offEvents = this.deps.onEvent(this.receive);
    this.stopWatching = () => {
      page.clearInterval(interval);
      offFocus();
      offEvents();
      if (this.debounce !== null) page.clearTimeout(this.debounce);
      this.debounce = null;
    };
    this.reload();
  }

  private stop(): void {
    this.stopWatching?.();
    this.stopWatching = null;
    // Answers still on their way would land in a list nobody watches, after a fresher one.
    this.shown = this.asked;
  }

  private answer(seq: number, next: ListSnapshot): void {
    this.shown = seq;
    // Remembered runs the list now carries need no separate watch.
    for (const a of next.automations) {
      if (a.lastRun?.runId && this.noted.get(a.id) === a.lastRun.runId) this.noted.delete(a.id);
    }
    this.set(next);
  }

  private set(next: ListSnapshot): void {
    this.snapshot = next;
    for (const listener of [...this.listeners]) listener();
  }
}

/** The lists of one workspace, one per room (and one for every room). */
export class AutomationLists {
  private readonly lists = new Map<string, AutomationsList>();

  constructor(private readonly deps: ListDeps) {}

  /** The list of a room, or of every room for null; made on first use. */
  of(roomId: string | null): AutomationsList {
    const key = roomId ?? "";
    let list = this.lists.get(key);
    if (!list) {
      list = new AutomationsList(roomId, this.deps);
      this.lists.set(key, list);
    }
    return list;
  }

  /** A saved or changed automation, into every list it belongs in. */
  put(automation: Automation): void {
    for (const list of this.lists.values()) list.put(automation);
  }

  remove(id: string): void {
    for (const list of this.lists.values()) list.remove(id);
  }

  noteRun(automationId: string, runId: string | null | undefined): void {
    for (const list of this.lists.values()) list.noteRun(automationId, runId);
  }
}
