// The cards of huddles ringing the user, at the app's root. The meetings' reminder cards come
// in as children and share the region.
import type { ReactNode } from "react";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { Avatar, Button, personAvatar } from "../../ui";
import { useHuddles, useHuddlesMaybe, type RingEntry } from "../provider";
import { ringLines } from "./texts";
import "./entry.css";

export function RingCards({ children }: { children?: ReactNode }) {
  const huddles = useHuddlesMaybe();
  return (
    <div className="hd-rings" aria-live="assertive">
      {huddles?.available &&
        huddles.ringing.map((ring) => <RingCard key={ring.huddle.id} ring={ring} />)}
      {children}
    </div>
  );
}

function RingCard({ ring }: { ring: RingEntry }) {
  const huddles = useHuddles();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const members = useLive((s) => s.members);
  const conversation = useLive((s) => s.conversations.get(ring.huddle.roomId));
  const lines = ringLines(ring.huddle, ring.invitedBy, conversation, members, viewerId);
  const inviterId = ring.invitedBy ?? ring.huddle.startedBy;
  const inviter = members.get(inviterId);
  return (
    <section className="hd-ring" aria-label={lines.heading}>
      <Avatar {...personAvatar(inviter, inviter?.displayName)} size={40} />
      <div className="hd-ring__body">
        <h2 className="hd-ring__heading">{lines.heading}</h2>
        <p className="hd-ring__where">{lines.where}</p>
        {lines.notes.map((note) => (
          <p key={note} className="hd-ring__note">
            {note}
          </p>
        ))}
        <div className="hd-ring__actions">
          {/* Declining needs no media, so it stays where joining can't be done. */}
          <Button variant="secondary" size="sm" onClick={() => huddles.decline(ring.huddle.id)}>
            Decline
          </Button>
          {huddles.supported ? (
            <Button
              size="sm"
              icon="headphones"
              disabled={huddles.busy}
              onClick={() => void huddles.join(ring.huddle.id)}
            >
              Join
            </Button>
          ) : (
            <Button variant="secondary" size="sm" icon="phone" disabled>
              Answer on your phone
            </Button>
          )}
        </div>
      </div>
    </section>
  );
}
