// A list of files loaded a page at a time behind a cursor. Only the latest request's answer
// counts: an answer to an older one (a previous search, a page asked for before a reload) is
// dropped, so a slow server can't put back a list the viewer already left.
import { useEffect, useMemo, useRef, useSyncExternalStore, type RefObject } from "react";
import type { FileRecord } from "../../messages";
import type { FilesPage as FileListAnswer } from "../client";

export interface PagedSnapshot {
  files: readonly FileRecord[];
  next: string | null;
  /** The first page's answer: its counts and categories. */
  first: FileListAnswer | null;
  loading: boolean;
  error: string | null;
}

const START: PagedSnapshot = { files: [], next: null, first: null, loading: true, error: null };

export class PagedFiles {
  private snapshot: PagedSnapshot = START;
  private listeners = new Set<() => void>();
  private seq = 0;
  /** The cursor of the request that failed: "Try again" asks for it again. */
  private failed: string | null = null;

  constructor(private readonly fetchPage: (cursor: string | null) => Promise<FileListAnswer>) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): PagedSnapshot => this.snapshot;

  private set(next: Partial<PagedSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...next };
    for (const listener of [...this.listeners]) listener();
  }

  /** The first page again; what is shown stays until the answer comes. */
  reload = (): Promise<void> => this.load(null);

  /** The next page, when there is one and nothing is loading. */
  more = (): Promise<void> => {
    const { next, loading, error } = this.snapshot;
    if (!next || loading || error) return Promise.resolve();
    return this.load(next);
  };

  /** The request that failed, again. */
  retry = (): Promise<void> => this.load(this.failed);

  private async load(cursor: string | null): Promise<void> {
    const seq = ++this.seq;
    this.set({ loading: true, ...(cursor === null ? { error: null } : {}) });
    try {
      const answer = await this.fetchPage(cursor);
      if (seq !== this.seq) return;
      const files = cursor === null ? answer.files : [...this.snapshot.files, ...answer.files];
      this.set({
        files: dedupe(files),
        next: answer.next,
        loading: false,
        error: null,
        ...(cursor === null ? { first: answer } : {}),
      });
    } catch (error) {
      if (seq !== this.seq) return;
      this.failed = cursor;
      this.set({ loading: false, error: error instanceof Error ? error.message : String(error) });
    }
  }

  /** Puts a fresher copy of a file in its place. */
  replace(file: FileRecord): void {
    if (!file.id || !this.snapshot.files.some((f) => f.id === file.id)) return;
    this.set({ files: this.snapshot.files.map((f) => (f.id === file.id ? file : f)) });
  }

  drop(id: string): void {
    if (!this.snapshot.files.some((f) => f.id === id)) return;
    this.set({ files: this.snapshot.files.filter((f) => f.id !== id) });
  }
}

/** A file that moved between pages while they loaded shows once. */
function dedupe(files: readonly FileRecord[]): FileRecord[] {
  const seen = new Set<string>();
  return files.filter((f) => {
    if (!f.id) return true;
    if (seen.has(f.id)) return false;
    seen.add(f.id);
    return true;
  });
}

/**
 * The paged list for one query: a new `key` starts a new list. `fetchPage` may change on every
 * render; the list reads it only when it asks.
 */
export function usePagedFiles(
  key: string,
  fetchPage: (cursor: string | null) => Promise<FileListAnswer>,
): { list: PagedFiles; state: PagedSnapshot } {
  const latest = useLatest(fetchPage);
  // One list for all the page's queries: a new query reloads it, so an answer to the old one
  // can never land.
  const list = useMemo(() => new PagedFiles((cursor) => latest.current(cursor)), [latest]);
  useEffect(() => {
    void list.reload();
  }, [list, key]);
  const state = useSyncExternalStore(list.subscribe, list.getSnapshot);
  return { list, state };
}

function useLatest<T>(value: T): RefObject<T> {
  const ref = useRef(value);
  useEffect(() => {
    ref.current = value;
  });
  return ref;
}
