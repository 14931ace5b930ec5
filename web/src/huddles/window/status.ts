// The one line under a huddle's header (window and bar) that says what is going on.
import { useWorkspace } from "../../lib/live";
import { firstName } from "../../lib/live/lookups";
import type { MediaView } from "../media/view";
import { useHuddles } from "../provider";
import type { Huddle } from "../types";

export interface StatusLine {
  text: string;
  tone: "normal" | "warning" | "error";
  /** The alone countdown offers "Stay". */
  stay?: boolean;
}

export interface StatusInput {
  rejoining: boolean;
  view: MediaView | null;
  aloneLeft: number | null;
  /** Names of those being rung who aren't in. */
  ringing: readonly string[];
  /** People in the huddle, link guests included. */
  people: number;
}

/** The first of these that applies, or null. */
export function statusLineOf(input: StatusInput): StatusLine | null {
  const { view } = input;
  if (input.rejoining || view?.phase === "reconnecting") {
    return { text: "Reconnecting…", tone: "warning" };
  }
  if (!view || view.phase === "connecting") return { text: "Connecting…", tone: "normal" };
  if (input.aloneLeft !== null) {
    return {
      text: `You're the only one here. Leaving in ${input.aloneLeft} s.`,
      tone: "warning",
      stay: true,
    };
  }
  if (view.error) return { text: view.error, tone: "error" };
  if (input.ringing.length === 1) {
    return { text: `Ringing ${firstName(input.ringing[0])}…`, tone: "normal" };
  }
  if (input.ringing.length > 1) {
    return { text: `Ringing ${input.ringing.length} people…`, tone: "normal" };
  }
  if (input.people <= 1) return { text: "Waiting for others to join", tone: "normal" };
  return null;
}

export function ringingNames(huddle: Huddle, nameOf: (id: string) => string): string[] {
  const inside = new Set(huddle.participants.map((p) => p.memberId));
  return huddle.ringing.filter((id) => !inside.has(id)).map(nameOf);
}

export function useStatusLine(): StatusLine | null {
  const { current, view, rejoining, aloneLeft } = useHuddles();
  const ws = useWorkspace();
  if (!current) return null;
  return statusLineOf({
    rejoining,
    view,
    aloneLeft,
    ringing: ringingNames(current, (id) => ws.displayName(id)),
    people: current.participants.length + (current.webGuests?.length ?? 0),
  });
}
