// Emoji floating up over the stage as people react.
import { useEffect, useState } from "react";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { Reaction } from "../media/view";

export const REACTION_MS = 2600;
export const MAX_REACTIONS = 15;

export interface ShownReaction extends Reaction {
  /** Percent of the width. */
  x: number;
}

/** Reactions on screen: each for 2.6 s, the oldest dropped past 15. */
export function useReactions(
  media: Pick<HuddleMedia, "onReaction"> | null,
  random: () => number = Math.random,
): ShownReaction[] {
  const [shown, setShown] = useState<ShownReaction[]>([]);
  useEffect(() => {
    if (!media) return;
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const stop = media.onReaction((reaction) => {
      const next = { ...reaction, x: 12 + random() * 76 };
      setShown((list) => [...list, next].slice(-MAX_REACTIONS));
      const timer = setTimeout(() => {
        timers.delete(timer);
        setShown((list) => list.filter((r) => r !== next));
      }, REACTION_MS);
      timers.add(timer);
    });
    return () => {
      stop();
      for (const timer of timers) clearTimeout(timer);
      setShown([]);
    };
  }, [media, random]);
  return shown;
}

export function ReactionsOverlay({
  reactions,
  nameOf,
}: {
  reactions: readonly ShownReaction[];
  /** "You" or the sender's first name. */
  nameOf(memberId: string): string;
}) {
  return (
    <div className="hw-reactions" aria-hidden="true">
      {reactions.map((r) => (
        <span key={r.id} className="hw-reaction" style={{ left: `${r.x}%` }}>
          <span className="hw-reaction__emoji">{r.emoji}</span>
          <span className="hw-reaction__who">{nameOf(r.memberId)}</span>
        </span>
      ))}
    </div>
  );
}
