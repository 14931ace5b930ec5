// Reads a huddle's notes page by page: the body and suggestions are replaced by each answer,
// the lines are gathered, and only the lines after the last one seen are asked for again.
import { errorText, isApiError } from "../../lib/api";
import type { NoteLine, NoteSuggestion, NotesPage } from "../types";

export const POLL_MS = 5000;
export const MAX_PAGES = 20;
export const NOT_TAKEN = "Notes weren't taken in this huddle.";

export interface NotesState {
  body: string;
  writtenAt: string | null;
  suggestions: readonly NoteSuggestion[];
  /** In id order. */
  lines: readonly NoteLine[];
  /** A page has arrived. */
  loaded: boolean;
  error: string | null;
}

export const EMPTY_NOTES: NotesState = {
  body: "",
  writtenAt: null,
  suggestions: [],
  lines: [],
  loaded: false,
  error: null,
};

/** The held lines with a page merged in by id, in id order. */
export function mergeLines(held: readonly NoteLine[], page: readonly NoteLine[]): NoteLine[] {
  if (page.length === 0) return held as NoteLine[];
  const last = held.length ? held[held.length - 1]!.id : -Infinity;
  // The usual case: only newer lines, already in order.
  if (page.every((line, i) => line.id > (i ? page[i - 1]!.id : last))) return [...held, ...page];
  const byId = new Map(held.map((line) => [line.id, line]));
  for (const line of page) byId.set(line.id, line);
  return [...byId.values()].sort((a, b) => a.id - b.id);
}

export class NotesReader {
  private state: NotesState = EMPTY_NOTES;
  private listeners = new Set<() => void>();
  private after = 0;
  private running = false;
  private again = false;
  private closed = false;

  constructor(private readonly read: (after: number) => Promise<NotesPage>) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  snapshot = (): NotesState => this.state;

  /** Reads now, or once more after the read that is running. */
  request = (): void => {
    if (this.closed) return;
    if (this.running) {
      this.again = true;
      return;
    }
    void this.run();
  };

  /** Answers arriving while closed are dropped. */
  open(): void {
    this.closed = false;
  }

  close(): void {
    this.closed = true;
  }

  private async run(): Promise<void> {
    this.running = true;
    try {
      do {
        this.again = false;
        await this.readPages();
      } while (this.again && !this.closed);
    } finally {
      this.running = false;
    }
  }

  private async readPages(): Promise<void> {
    for (let page = 0; page < MAX_PAGES && !this.closed; page++) {
      let answer: NotesPage;
      try {
        answer = await this.read(this.after);
      } catch (error) {
        if (!this.closed) {
          const status = isApiError(error) ? error.status : 0;
          this.set({ error: status === 404 ? NOT_TAKEN : errorText(error) });
        }
        return;
      }
      if (this.closed) return;
      const lines = mergeLines(this.state.lines, answer.lines ?? []);
      const last = answer.lines?.[answer.lines.length - 1];
      if (last) this.after = last.id;
      this.set({
        body: answer.body ?? "",
        writtenAt: answer.writtenAt ?? null,
        suggestions: answer.suggestions ?? [],
        lines,
        loaded: true,
        error: null,
      });
      if (!answer.more) return;
    }
  }

  private set(change: Partial<NotesState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}
