import { useId, useMemo } from "react";
import { errorText } from "../../lib/api";
import { displayName, useLive, useLiveWorkspace, type Conversation } from "../../lib/live";
import { EmojiGlyph, recordUse } from "../../emoji";
import { useToast } from "../../ui";
import type { MessageRecord, Reaction } from "../types";
import { useHoverCard } from "./useHoverCard";
import { WhoCard } from "./WhoCard";
import {
  reactedBy,
  reactionCount,
  reactionLabel,
  reactors,
  whoPhrase,
  type ReactorLookups,
} from "./who";
import "./reactions.css";

export interface ReactionBarProps {
  message: MessageRecord;
  conversation: Conversation | undefined;
}

/** The reactions under a message: one button per emoji, and who reacted on hover or focus. */
export function ReactionBar({ message, conversation }: ReactionBarProps) {
  const live = useLiveWorkspace();
  const members = useLive((s) => s.members);
  const toast = useToast();
  const card = useHoverCard();
  const cardId = useId();
  const viewerId = live.viewer.memberId;
  // Watching a conversation one can't post in: the reactions show, clicks do nothing.
  const readOnly = conversation?.canPost === false;

  const look: ReactorLookups = useMemo(
    () => ({
      viewerId,
      nameOf: (id) => displayName(members, id),
      isAgent: (id) => members.get(id)?.kind === "agent",
    }),
    [members, viewerId],
  );

  const reactions = (message.reactions ?? []).filter((r) => r.emoji && reactionCount(r) > 0);
  if (reactions.length === 0) return null;
  const shown = reactions.find((r) => r.emoji === card.open);

  const react = async (reaction: Reaction, mine: boolean) => {
    if (readOnly) return;
    // Taking a reaction back isn't a use of that emoji.
    if (!mine) recordUse(reaction.emoji);
    try {
      await live.api.react(message.id, { emoji: reaction.emoji });
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  };

  return (
    <div className="pm-reactions" role="group" aria-label="Reactions">
      {reactions.map((reaction) => {
        const people = reactors(reaction, look);
        const mine = reactedBy(reaction, viewerId);
        const count = reactionCount(reaction);
        const open = card.open === reaction.emoji;
        return (
          <button
            key={reaction.emoji}
            type="button"
            className={`pm-reaction${mine ? " pm-reaction--mine" : ""}`}
            aria-pressed={mine}
            aria-disabled={readOnly || undefined}
            aria-label={reactionLabel(reaction.emoji, count, whoPhrase(people.map((p) => p.name)))}
            aria-describedby={open ? cardId : undefined}
            onPointerEnter={(e) => card.enter(reaction.emoji, e.currentTarget)}
            onPointerLeave={card.leave}
            onPointerDown={card.press}
            onFocus={(e) => card.focus(reaction.emoji, e.currentTarget)}
            onBlur={card.blur}
            onClick={() => void react(reaction, mine)}
          >
            <EmojiGlyph emoji={reaction.emoji} className="pm-reaction__glyph" />
            <span className="pm-reaction__count">{count}</span>
          </button>
        );
      })}
      {shown && card.anchor && (
        <WhoCard
          id={cardId}
          emoji={shown.emoji}
          people={reactors(shown, look)}
          anchor={card.anchor}
          mine={reactedBy(shown, viewerId)}
          readOnly={readOnly}
        />
      )}
    </div>
  );
}
