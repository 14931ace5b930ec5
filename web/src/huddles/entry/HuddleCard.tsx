// The card a huddle leaves in its conversation: live while it runs, then what happened.
import type { ReactNode } from "react";
import { useLive, useLiveWorkspace } from "../../lib/live";
import type { MessageRecord } from "../../messages/types";
import { Button } from "../../ui";
import { useHuddleExtensions } from "../extensions";
import { Faces } from "../faces/Faces";
import { canHoldHuddle, useHuddlesMaybe } from "../provider";
import { huddleElapsed, roomPlace } from "../texts";
import type { Huddle } from "../types";
import {
  agentIds,
  endedLines,
  listeningPhrase,
  liveHeading,
  peopleOf,
  ringingPhrase,
} from "./texts";
import { useNow } from "./useNow";
import "./entry.css";

/** The message's copy of its huddle, when it carries a usable one. */
export function cardHuddle(message: Pick<MessageRecord, "huddle">): Huddle | null {
  const h = message.huddle as Partial<Huddle> | null | undefined;
  if (!h || typeof h !== "object" || typeof h.id !== "string") return null;
  return { participants: [], ringing: [], guests: [], ...h } as Huddle;
}

/** The message slot for messages that carry a huddle. */
export function HuddleCard(message: MessageRecord): ReactNode {
  return <HuddleCardView message={message} />;
}

export function HuddleCardView({ message }: { message: MessageRecord }) {
  const copy = cardHuddle(message);
  const huddles = useHuddlesMaybe();
  if (!copy) return null;
  // The provider's record is the newer while the huddle runs.
  const huddle = huddles?.live.get(copy.id) ?? copy;
  return huddle.status === "live" ? <LiveCard huddle={huddle} /> : <EndedCard huddle={huddle} />;
}

function LiveCard({ huddle }: { huddle: Huddle }) {
  const huddles = useHuddlesMaybe();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const members = useLive((s) => s.members);
  const now = useNow(1000);
  const isCurrent = huddles?.current?.id === huddle.id;
  const ringing = ringingPhrase(huddle, members, viewerId);
  const listening = listeningPhrase(agentIds(huddle), members);
  return (
    <div className="hd-card hd-card--live">
      <div className="hd-card__top">
        <span className="hd-bars" aria-hidden="true">
          <span />
          <span />
          <span />
          <span />
        </span>
        <span className="hd-card__badge hd-card__badge--live">
          Live <span className="hd-card__time">{huddleElapsed(huddle, now)}</span>
        </span>
      </div>
      <p className="hd-card__heading">{liveHeading(huddle, members, viewerId)}</p>
      {ringing && <p className="hd-card__line">{ringing}</p>}
      {listening && <p className="hd-card__line">{listening}</p>}
      <div className="hd-card__foot">
        <Faces
          memberIds={huddle.participants.map((p) => p.memberId)}
          view={isCurrent ? huddles?.view : null}
          max={4}
          size={26}
        />
        {huddles?.available &&
          (isCurrent ? (
            <Button size="sm" variant="secondary" onClick={huddles.showWindow}>
              Open
            </Button>
          ) : (
            <Button
              size="sm"
              icon="headphones"
              disabled={huddles.busy}
              onClick={() => void huddles.join(huddle.id)}
            >
              Join
            </Button>
          ))}
      </div>
    </div>
  );
}

function EndedCard({ huddle }: { huddle: Huddle }) {
  const huddles = useHuddlesMaybe();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const members = useLive((s) => s.members);
  const conversations = useLive((s) => s.conversations);
  const NotesButton = useHuddleExtensions().slots?.endedNotesButton;
  const lines = endedLines(huddle, members, viewerId);
  const people = peopleOf(huddle);
  const room = conversations.get(huddle.roomId);
  const movedId = huddle.movedTo?.roomId ?? null;
  const moved = movedId ? conversations.get(movedId) : undefined;
  const callBack =
    lines.missed && huddles?.available && room?.kind === "dm" && canHoldHuddle(room, viewerId);
  return (
    <div className={`hd-card${lines.missed ? " hd-card--missed" : ""}`}>
      <div className="hd-card__top">
        <span className="hd-card__badge">{lines.badge}</span>
      </div>
      <p className="hd-card__heading">{lines.heading}</p>
      {lines.detail && <p className="hd-card__line">{lines.detail}</p>}
      {movedId && (
        <Button
          variant="link"
          size="sm"
          className="hd-card__moved"
          disabled={!moved || !huddles}
          onClick={() => huddles?.open(movedId)}
        >
          {`Moved to ${roomPlace(moved, members, viewerId)} →`}
        </Button>
      )}
      {(people.length > 1 || callBack || (NotesButton && (huddle.notes?.lines ?? 0) > 0)) && (
        <div className="hd-card__foot">
          {people.length > 1 && <Faces memberIds={people} max={4} size={26} />}
          {NotesButton && (huddle.notes?.lines ?? 0) > 0 && <NotesButton huddle={huddle} />}
          {callBack && (
            <Button size="sm" icon="phone" onClick={() => void huddles.start(huddle.roomId)}>
              Call back
            </Button>
          )}
        </div>
      )}
    </div>
  );
}
