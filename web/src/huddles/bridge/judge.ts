// Who spoke when, and whether a spoken turn was meant for the agent: the pure rules the
// bridge applies to each caller turn.

export const TRAIL_KEEP_MS = 120_000;
/** A turn may start this long before the speaker was marked speaking... */
export const MATCH_BEFORE_MS = 1_500;
/** ...or this long after they stopped. */
export const MATCH_AFTER_MS = 2_500;
export const ASK_WINDOW_MS = 30_000;
export const ASK_LEAD_MS = 1_500;
export const FOLLOW_UP_MS = 8_000;

interface Mark {
  at: number;
  ids: readonly string[];
}

/** Who was speaking in the huddle over the last two minutes. */
export class SpeakerTrail {
  private marks: Mark[] = [];

  record(at: number, ids: readonly string[]): void {
    const last = this.marks[this.marks.length - 1];
    if (last && same(last.ids, ids)) return;
    this.marks.push({ at, ids: [...ids] });
    while (this.marks.length > 2 && this.marks[0]!.at < at - TRAIL_KEEP_MS) this.marks.shift();
  }

  /** Who spoke at `at`: the nearest mark with someone in it, within the match margins. */
  speakerAt(at: number): string | null {
    let best: { distance: number; id: string } | null = null;
    this.marks.forEach((mark, i) => {
      if (!mark.ids.length) return;
      const end = this.marks[i + 1]?.at ?? Infinity;
      let distance: number;
      if (at < mark.at) distance = mark.at - at > MATCH_BEFORE_MS ? Infinity : mark.at - at;
      else if (at >= end) distance = at - end > MATCH_AFTER_MS ? Infinity : at - end;
      else distance = 0;
      if (distance !== Infinity && (!best || distance < best.distance))
        best = { distance, id: mark.ids[0]! };
    });
    return (best as { id: string } | null)?.id ?? null;
  }
}

function same(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, i) => id === b[i]);
}

// Only the syntax characters: the pattern is unicode-aware, where other escapes are errors.
const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The words an agent answers to: name, first word, handle, and the handle read as words. */
export function namesOf(agent: { name: string; handle: string }): string[] {
  const name = agent.name.trim().toLowerCase();
  const handle = agent.handle.trim().replace(/^@/, "").toLowerCase();
  const forms = [name, name.split(/\s+/)[0] ?? "", handle, handle.replace(/[-_.]+/g, " ").trim()];
  return [...new Set(forms.filter((form) => form.length >= 2))];
}

/** Whether `text` says one of the agent's names as whole words. */
export function names(text: string, agent: { name: string; handle: string }): boolean {
  const lower = text.toLowerCase();
  return namesOf(agent).some((form) => {
    // User-chosen names are matched literally; their spaces stand for any run of spaces.
    const body = form.split(/\s+/).map(escapeRegExp).join("\\s+");
    return new RegExp(`(?<![\\p{L}\\p{N}])${body}(?![\\p{L}\\p{N}])`, "u").test(lower);
  });
}

export type Verdict = "asked" | "named" | "follow-up" | null;

export interface TurnFacts {
  text: string;
  /** When the turn began. */
  startedAt: number;
  /** The agent was talking when it began. */
  agentTalking: boolean;
  /** When the agent last stopped talking, or null. */
  agentSpokeAt: number | null;
  /** When Ask was pressed for this agent, or null. */
  askedAt: number | null;
}

export function judge(
  turn: TurnFacts,
  agent: { name: string; handle: string },
  others: readonly { name: string; handle: string }[],
): Verdict {
  if (!turn.text.trim()) return null;
  if (
    turn.askedAt !== null &&
    turn.startedAt >= turn.askedAt - ASK_LEAD_MS &&
    turn.startedAt <= turn.askedAt + ASK_WINDOW_MS
  )
    return "asked";
  if (names(turn.text, agent)) return "named";
  if (others.some((other) => names(turn.text, other))) return null;
  if (
    turn.agentTalking ||
    (turn.agentSpokeAt !== null && turn.startedAt - turn.agentSpokeAt <= FOLLOW_UP_MS)
  )
    return "follow-up";
  return null;
}

/** What the agent is told about a turn meant (perhaps) for it. */
export function verdictText(verdict: Exclude<Verdict, null>, who: string | null): string {
  switch (verdict) {
    case "asked":
      return `${who ?? "Someone in the huddle"} pressed Ask: that was meant for you. Answer them.`;
    case "named":
      return `That was ${who ?? "someone in the huddle"}. They said your name: answer if they're talking to you, otherwise call stay_quiet.`;
    case "follow-up":
      return `That was ${who ?? "someone in the huddle"}, right after you spoke. Answer only if it was meant for you; otherwise call stay_quiet.`;
  }
}
