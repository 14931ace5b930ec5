// The turn book: the call's transcript as the service's events build it.
import type { SentTurn, Turn, TurnRole } from "./types";

export class TurnBook {
  private turns = new Map<string, Turn>();

  constructor(private now: () => number) {}

  /** Adds a turn unless its id is known or empty; true when it changed the book. */
  start(id: string, role: TurnRole): boolean {
    if (!id || this.turns.has(id)) return false;
    this.turns.set(id, { id, role, text: "", final: false, at: this.now(), sent: false });
    return true;
  }

  /** Appends words, creating the turn when unknown; a final turn keeps its text. */
  words(id: string, role: TurnRole, delta: string): boolean {
    if (!id) return false;
    this.start(id, role);
    const turn = this.turns.get(id)!;
    if (turn.final || !delta) return false;
    this.turns.set(id, { ...turn, text: turn.text + delta });
    return true;
  }

  /** The turn's whole text: trimmed, or the words it has when the transcript is empty. */
  said(id: string, role: TurnRole, transcript: string): boolean {
    if (!id) return false;
    this.start(id, role);
    const turn = this.turns.get(id)!;
    const text = transcript.trim() || turn.text;
    this.turns.set(id, { ...turn, text, final: true, sent: false });
    return true;
  }

  /** Every turn with text, by when it began. */
  list(): Turn[] {
    return this.all().filter((t) => t.text);
  }

  /** Every turn, by when it began. */
  all(): Turn[] {
    return [...this.turns.values()].sort((a, b) => a.at - b.at);
  }

  /** The final turns not yet sent, now marked sent. */
  takeUnsent(): Turn[] {
    const out = this.all().filter((t) => t.final && !t.sent);
    for (const t of out) this.turns.set(t.id, { ...t, sent: true });
    return out;
  }

  /** The final turns not yet sent, left as they are. */
  peekUnsent(): Turn[] {
    return this.all().filter((t) => t.final && !t.sent);
  }

  markUnsent(ids: readonly string[]): void {
    for (const id of ids) {
      const turn = this.turns.get(id);
      if (turn) this.turns.set(id, { ...turn, sent: false });
    }
  }
}

/** A turn as the server takes it. */
export function sentTurn(turn: Turn): SentTurn {
  return {
    id: turn.id,
    role: turn.role,
    text: turn.text.trim(),
    at: new Date(turn.at).toISOString(),
  };
}
