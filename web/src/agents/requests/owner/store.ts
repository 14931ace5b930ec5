// The owner-ask store: one per server and workspace, loaded on its first subscriber and
// reloaded on every "permissions.changed", raising a notification for each ask that newly
// waits for the viewer.
import type { LiveEvent, NotificationItem } from "../../../lib/live";
import { askNotification, newlyDecidable, type NameOf } from "./phrases";
import type { OwnerAsk } from "./types";

export interface OwnerAskStoreDeps {
  list(): Promise<{ asks?: OwnerAsk[] } | null | undefined>;
  onEvent(listener: (event: LiveEvent) => void): () => void;
  notify(item: NotificationItem): void;
  nameOf: NameOf;
}

const NONE: readonly OwnerAsk[] = [];

export class OwnerAskStore {
  private asks: readonly OwnerAsk[] = NONE;
  private loaded = false;
  private seq = 0;
  private readonly listeners = new Set<() => void>();
  private stopEvents: (() => void) | null = null;

  constructor(
    readonly workspaceId: string,
    private deps: OwnerAskStoreDeps,
  ) {}

  /** New ways to reach the server and the viewer (a workspace mounted again). */
  setDeps(deps: OwnerAskStoreDeps): void {
    this.deps = deps;
    if (this.stopEvents) {
      this.stopEvents();
      this.stopEvents = deps.onEvent(this.onEvent);
    }
  }

  getSnapshot = (): readonly OwnerAsk[] => this.asks;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    if (!this.stopEvents) {
      this.stopEvents = this.deps.onEvent(this.onEvent);
      void this.reload();
    }
    return () => {
      this.listeners.delete(listener);
      if (this.listeners.size === 0 && this.stopEvents) {
        this.stopEvents();
        this.stopEvents = null;
      }
    };
  };

  private onEvent = (event: LiveEvent): void => {
    if (event.type === "permissions.changed") void this.reload();
  };

  /** Loads the list; a failure keeps the last one. Only the latest answer counts. */
  reload = async (): Promise<void> => {
    const seq = ++this.seq;
    let answer: Awaited<ReturnType<OwnerAskStoreDeps["list"]>>;
    try {
      answer = await this.deps.list();
    } catch {
      return;
    }
    if (seq !== this.seq || !Array.isArray(answer?.asks)) return;
    const before = this.asks;
    const first = !this.loaded;
    this.loaded = true;
    this.asks = answer.asks;
    this.emit();
    if (first) return;
    for (const ask of newlyDecidable(before, this.asks)) {
      this.deps.notify(askNotification(ask, this.deps.nameOf));
    }
  };

  /** Puts an updated ask in place, or at the front when it is new. */
  replace = (ask: OwnerAsk): void => {
    const at = this.asks.findIndex((a) => a.id === ask.id);
    this.asks = at < 0 ? [ask, ...this.asks] : this.asks.map((a, i) => (i === at ? ask : a));
    this.emit();
  };

  find(id: string): OwnerAsk | undefined {
    return this.asks.find((a) => a.id === id);
  }

  private emit(): void {
    for (const fn of [...this.listeners]) fn();
    for (const fn of [...changes]) fn();
  }
}

const stores = new Map<string, OwnerAskStore>();
const mounted = new Set<OwnerAskStore>();
const changes = new Set<() => void>();

/** The store of a server's workspace, made on first use; later calls refresh its deps. */
export function ownerAskStore(
  server: string,
  workspaceId: string,
  deps: OwnerAskStoreDeps,
): OwnerAskStore {
  const key = `${server}\n${workspaceId}`;
  let store = stores.get(key);
  if (store) store.setDeps(deps);
  else stores.set(key, (store = new OwnerAskStore(workspaceId, deps)));
  return store;
}

/** Marks a store as the one a mounted workspace shows; returns the undo. */
export function mountOwnerAskStore(store: OwnerAskStore): () => void {
  mounted.add(store);
  for (const fn of [...changes]) fn();
  return () => {
    mounted.delete(store);
    for (const fn of [...changes]) fn();
  };
}

/** The mounted store of a workspace, for readers outside React (Activity's rows). */
export function mountedOwnerAskStore(
  workspaceId: string | null | undefined,
): OwnerAskStore | undefined {
  if (!workspaceId) return undefined;
  for (const store of mounted) if (store.workspaceId === workspaceId) return store;
  return undefined;
}

/** Called whenever any store's list changes or a store is mounted or unmounted. */
export function onOwnerAsksChanged(fn: () => void): () => void {
  changes.add(fn);
  return () => {
    changes.delete(fn);
  };
}

export function resetOwnerAskStoresForTests(): void {
  stores.clear();
  mounted.clear();
}
