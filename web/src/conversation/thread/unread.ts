// A thread's unread marks: which replies Activity counts as unread, where the "New replies"
// boundary sits, and the replies the list saw, sent back with `read` a batch at a time.

export interface ThreadUnreadState {
  rootId: string;
  ids: ReadonlySet<string>;
  /** The first unread reply when the thread was opened; kept while it stays open. */
  boundary: string | null;
  /** The first answer for this thread came, or failed. */
  answered: boolean;
}

export interface ThreadUnreadDeps {
  threadUnread(rootId: string): Promise<readonly string[]>;
  read(ids: readonly string[]): Promise<unknown>;
  /** Position of a reply in the thread, to find the first unread; -1 when not loaded. */
  positionOf?(id: string): number;
  /** Batches are gathered for one turn of the event loop. */
  setTimeout?(fn: () => void, ms: number): unknown;
}

const EMPTY: ReadonlySet<string> = new Set();

export class ThreadUnread {
  private state: ThreadUnreadState;
  private readIds = new Set<string>();
  private sending = new Set<string>();
  private waiting = new Set<string>();
  private timer = false;
  private asked = 0;
  private listeners = new Set<() => void>();

  constructor(
    rootId: string,
    private deps: ThreadUnreadDeps,
  ) {
    this.state = { rootId, ids: EMPTY, boundary: null, answered: false };
  }

  get = (): ThreadUnreadState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(next: ThreadUnreadState): void {
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }

  /** Another thread: its marks start from nothing, and answers for the old one are dropped. */
  setRoot(rootId: string): void {
    if (rootId === this.state.rootId) return;
    this.asked++;
    this.readIds = new Set();
    this.sending = new Set();
    this.waiting = new Set();
    this.set({ rootId, ids: EMPTY, boundary: null, answered: false });
  }

  /** Asks Activity again; a failure keeps what was known. */
  async refresh(): Promise<void> {
    const rootId = this.state.rootId;
    const ask = ++this.asked;
    let answer: readonly string[];
    try {
      answer = await this.deps.threadUnread(rootId);
    } catch {
      if (ask === this.asked && !this.state.answered) this.set({ ...this.state, answered: true });
      return;
    }
    if (ask !== this.asked || rootId !== this.state.rootId) return;
    const ids = new Set(answer.filter((id) => !this.readIds.has(id) && !this.sending.has(id)));
    let boundary = this.state.boundary;
    if (boundary === null && ids.size > 0) boundary = this.first(ids);
    this.set({ rootId, ids, boundary, answered: true });
  }

  private first(ids: ReadonlySet<string>): string {
    const list = [...ids];
    const at = this.deps.positionOf;
    if (!at) return list[0]!;
    const known = list.filter((id) => at(id) >= 0).sort((a, b) => at(a) - at(b));
    return known[0] ?? list[0]!;
  }

  /** The list saw a reply; replies seen in the same turn go out in one `read`. */
  seen = (id: string): void => {
    if (this.readIds.has(id) || this.sending.has(id)) return;
    this.waiting.add(id);
    if (this.timer) return;
    this.timer = true;
    (this.deps.setTimeout ?? setTimeout)(() => {
      this.timer = false;
      void this.flush();
    }, 0);
  };

  private async flush(): Promise<void> {
    const ids = [...this.waiting].filter((id) => !this.readIds.has(id) && !this.sending.has(id));
    this.waiting.clear();
    if (ids.length === 0) return;
    const rootId = this.state.rootId;
    for (const id of ids) this.sending.add(id);
    try {
      await this.deps.read(ids);
    } catch {
      // Back to unsent: the next reply seen sends them again.
      if (rootId !== this.state.rootId) return;
      for (const id of ids) {
        this.sending.delete(id);
        this.waiting.add(id);
      }
      return;
    }
    if (rootId !== this.state.rootId) return;
    for (const id of ids) {
      this.sending.delete(id);
      this.readIds.add(id);
    }
    const left = new Set([...this.state.ids].filter((id) => !this.readIds.has(id)));
    this.set({ ...this.state, ids: left });
  }
}
