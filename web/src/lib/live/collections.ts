// Collections that change in place and are copied only when someone reads them after a
// change. Applying an event then costs what it touches; a read after a burst of events pays
// for one copy of each collection that changed, not one per event.

const EMPTY_MAP: ReadonlyMap<string, never> = new Map<string, never>();
const EMPTY_LIST: readonly never[] = Object.freeze([]);

/** Records by id. */
export class Keyed<T> {
  private map = new Map<string, T>();
  private snap: ReadonlyMap<string, T> = EMPTY_MAP;
  private dirty = false;

  get size(): number {
    return this.map.size;
  }

  get(id: string): T | undefined {
    return this.map.get(id);
  }

  has(id: string): boolean {
    return this.map.has(id);
  }

  set(id: string, value: T): void {
    this.map.set(id, value);
    this.dirty = true;
  }

  delete(id: string): boolean {
    if (!this.map.delete(id)) return false;
    this.dirty = true;
    return true;
  }

  replace(entries: Iterable<readonly [string, T]>): void {
    this.map = new Map(entries);
    this.dirty = true;
  }

  values(): IterableIterator<T> {
    return this.map.values();
  }

  entries(): IterableIterator<[string, T]> {
    return this.map.entries();
  }

  snapshot(): ReadonlyMap<string, T> {
    if (this.dirty) {
      this.snap = new Map(this.map);
      this.dirty = false;
    }
    return this.snap;
  }
}

interface WithId {
  id: string;
}

/**
 * A loaded list of messages (a room's stream or a thread) with an index by id, so an upsert
 * finds its place at once. Readers get a frozen copy made on the first read after a change.
 */
export class MessageList<T extends WithId> {
  private items: T[] = [];
  private index = new Map<string, number>();
  private snap: readonly T[] = EMPTY_LIST;
  private dirty = false;

  constructor(items: readonly T[] = []) {
    this.replace(items);
  }

  get length(): number {
    return this.items.length;
  }

  get(id: string): T | undefined {
    const at = this.index.get(id);
    return at === undefined ? undefined : this.items[at];
  }

  has(id: string): boolean {
    return this.index.has(id);
  }

  first(): T | undefined {
    return this.items[0];
  }

  values(): readonly T[] {
    return this.items;
  }

  /** Appends an item with a new id; merges one with a known id field by field. */
  upsert(item: T): "added" | "merged" {
    const at = this.index.get(item.id);
    if (at === undefined) {
      this.index.set(item.id, this.items.length);
      this.items.push(item);
      this.dirty = true;
      return "added";
    }
    this.items[at] = { ...this.items[at]!, ...item };
    this.dirty = true;
    return "merged";
  }

  /** Replaces one item by what `change` makes of it; false when the id is not loaded. */
  update(id: string, change: (item: T) => T): boolean {
    const at = this.index.get(id);
    if (at === undefined) return false;
    this.items[at] = change(this.items[at]!);
    this.dirty = true;
    return true;
  }

  remove(id: string): T | undefined {
    const at = this.index.get(id);
    if (at === undefined) return undefined;
    const [gone] = this.items.splice(at, 1);
    this.index.delete(id);
    for (let i = at; i < this.items.length; i++) this.index.set(this.items[i]!.id, i);
    this.dirty = true;
    return gone;
  }

  replace(items: readonly T[]): void {
    this.items = [];
    this.index.clear();
    for (const item of items) {
      const at = this.index.get(item.id);
      if (at === undefined) {
        this.index.set(item.id, this.items.length);
        this.items.push(item);
      } else {
        this.items[at] = item;
      }
    }
    this.dirty = true;
  }

  /** Puts older items in front; ids already loaded are skipped. */
  prepend(older: readonly T[]): void {
    const seen = new Set(this.index.keys());
    const fresh = older.filter((m) => !seen.has(m.id) && seen.add(m.id));
    if (fresh.length === 0) return;
    this.replace([...fresh, ...this.items]);
  }

  snapshot(): readonly T[] {
    if (this.dirty) {
      this.snap = Object.freeze(this.items.slice());
      this.dirty = false;
    }
    return this.snap;
  }
}
