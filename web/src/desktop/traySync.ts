// Keeps the tray informed while a workspace is open: builds the snapshot whenever its inputs
// change, sends it after 250 ms of quiet, fetches today's runs and the to-do list on their
// timers, and carries out what the tray asks of the main window.
import type { Me, Todo } from "../lib/api";
import type {
  ConnectionStatus,
  LiveEvent,
  NavigationTarget,
  Run,
  WorkspaceState,
} from "../lib/live";
import type { DesktopHost } from "./host";
import { buildTraySnapshot, LEAVING_SNAPSHOT, startOfToday } from "./traySnapshot";

export const SEND_AFTER_MS = 250;
export const RUNS_EVERY_MS = 300_000;
export const RUNS_AFTER_EVENT_MS = 1_500;
export const TODOS_AFTER_EVENT_MS = 500;
export const CLOCK_EVERY_MS = 60_000;

export type TrayAction =
  | { type: "permission"; requestId: string; decision: "allow" | "deny" }
  | { type: "approval"; runId: string; approve: boolean };

export interface TrayServer {
  runsSince(since: string): Promise<Run[]>;
  todos(): Promise<Todo[]>;
  decidePermission(id: string, body: Record<string, unknown>): Promise<unknown>;
  approveRun(runId: string): Promise<unknown>;
  declineRun(runId: string): Promise<unknown>;
}

/** The parts of the open workspace the snapshot is built from. */
export interface TraySource {
  read(): {
    state: WorkspaceState;
    connection: ConnectionStatus;
    server: string;
    me: Me;
    viewerId: string;
  };
  /** Called on every change of the store, the connection or the session. */
  subscribe(listener: () => void): () => void;
  onEvent(listener: (event: LiveEvent) => void): () => void;
}

export interface TraySyncOptions {
  host: DesktopHost;
  server: TrayServer;
  source: TraySource;
  hostName(): Promise<string | null>;
  navigate(target: NavigationTarget): void;
  locale?: string;
}

/** Sends "permission" decisions and run approvals to the server. */
export function carryOutAction(server: TrayServer, payload: unknown): Promise<unknown> {
  const action = (payload ?? {}) as Partial<TrayAction> & Record<string, unknown>;
  if (action.type === "permission") {
    return server.decidePermission(String(action.requestId), { decision: action.decision });
  }
  const runId = String(action.runId);
  return action.approve === true ? server.approveRun(runId) : server.declineRun(runId);
}

export class TraySync {
  private runs: Run[] | null = null;
  private todos: Todo[] | null = null;
  private now = Date.now();
  private hostName: string | null = null;
  private sendTimer: ReturnType<typeof setTimeout> | null = null;
  private runsTimer: ReturnType<typeof setTimeout> | null = null;
  private todosTimer: ReturnType<typeof setTimeout> | null = null;
  private intervals: ReturnType<typeof setInterval>[] = [];
  private stops: (() => void)[] = [];
  private lastBuilt = "";
  private running = false;

  constructor(private readonly o: TraySyncOptions) {}

  start(): void {
    if (this.running || !this.o.host.inShell) return;
    this.running = true;
    void this.o.hostName().then((name) => {
      this.hostName = name;
      this.changed();
    });
    this.fetchRuns();
    this.fetchTodos();
    this.intervals.push(setInterval(() => this.fetchRuns(), RUNS_EVERY_MS));
    this.intervals.push(
      setInterval(() => {
        this.now = Date.now();
        this.changed();
      }, CLOCK_EVERY_MS),
    );
    this.stops.push(this.o.source.subscribe(() => this.changed()));
    this.stops.push(this.o.source.onEvent((event) => this.onEvent(event)));
    this.stops.push(
      this.o.host.listen("tray:navigate", (payload) => {
        if (payload && typeof payload === "object") this.o.navigate(payload as NavigationTarget);
      }),
    );
    this.stops.push(
      this.o.host.listen("tray:action", (payload) => {
        carryOutAction(this.o.server, payload).catch(() => {});
      }),
    );
    this.changed();
  }

  /** Stops the timers and listeners and tells the tray nobody is signed in here. */
  stop(): void {
    if (!this.running) return;
    this.running = false;
    for (const t of [this.sendTimer, this.runsTimer, this.todosTimer]) if (t) clearTimeout(t);
    this.sendTimer = this.runsTimer = this.todosTimer = null;
    for (const i of this.intervals.splice(0)) clearInterval(i);
    for (const stop of this.stops.splice(0)) stop();
    this.send(LEAVING_SNAPSHOT);
  }

  private onEvent(event: LiveEvent): void {
    if (event.type === "run.updated") {
      if (this.runsTimer) clearTimeout(this.runsTimer);
      this.runsTimer = setTimeout(() => {
        this.runsTimer = null;
        this.fetchRuns();
      }, RUNS_AFTER_EVENT_MS);
    } else if (event.type.startsWith("todo.")) {
      if (this.todosTimer) clearTimeout(this.todosTimer);
      this.todosTimer = setTimeout(() => {
        this.todosTimer = null;
        this.fetchTodos();
      }, TODOS_AFTER_EVENT_MS);
    }
  }

  // Fetches can overlap (the five-minute timer and an event burst); an answer older than
  // the one already taken is dropped, so a slow reply can't bring back a stale list.
  private runsAsked = 0;
  private runsTaken = 0;
  private todosAsked = 0;
  private todosTaken = 0;

  private fetchRuns(): void {
    this.now = Date.now();
    const asked = ++this.runsAsked;
    this.o.server.runsSince(startOfToday(this.now)).then(
      (runs) => {
        if (!this.running || asked < this.runsTaken || !Array.isArray(runs)) return;
        this.runsTaken = asked;
        this.runs = runs;
        this.changed();
      },
      () => {},
    );
  }

  private fetchTodos(): void {
    const asked = ++this.todosAsked;
    this.o.server.todos().then(
      (todos) => {
        if (!this.running || asked < this.todosTaken || !Array.isArray(todos)) return;
        this.todosTaken = asked;
        this.todos = todos;
        this.changed();
      },
      () => {},
    );
  }

  /** Rebuilds the snapshot after a change the source doesn't announce (the session's). */
  refresh(): void {
    this.changed();
  }

  /** Rebuilds the snapshot; a different one restarts the 250 ms wait. */
  private changed(): void {
    if (!this.running) return;
    const snapshot = buildTraySnapshot({
      ...this.o.source.read(),
      runsToday: this.runs,
      todos: this.todos,
      now: this.now,
      hostName: this.hostName,
      locale: this.o.locale,
    });
    const text = JSON.stringify(snapshot);
    if (text === this.lastBuilt) return;
    this.lastBuilt = text;
    if (this.sendTimer) clearTimeout(this.sendTimer);
    this.sendTimer = setTimeout(() => {
      this.sendTimer = null;
      this.send(snapshot);
    }, SEND_AFTER_MS);
  }

  private send(snapshot: unknown): void {
    this.o.host.invoke("tray_set_state", { snapshot }).catch(() => {});
  }
}
