// Link guests asking to join, for those who can let them in.
import { useState } from "react";
import { Icon } from "../../ui";
import { useHuddles, useGuestTools } from "../provider";
import type { WaitingGuest } from "../types";
import { useHuddleMeeting } from "./meeting";

export interface KnockListProps {
  waiting: readonly WaitingGuest[];
  locked: boolean;
  compact?: boolean;
  onAdmit(guestId: string): void;
  onDeny(guestId: string): void;
}

export function KnockList({ waiting, locked, compact, onAdmit, onDeny }: KnockListProps) {
  const [all, setAll] = useState(false);
  if (waiting.length === 0) return null;
  const shown = all ? waiting : waiting.slice(0, 1);
  const more = waiting.length - 1;
  return (
    <section
      className={`hw-knock${compact ? " hw-knock--compact" : ""}`}
      aria-label="People asking to join"
      aria-live="polite"
    >
      {shown.map((guest) => (
        <div key={guest.id} className="hw-knock__row">
          <Icon name="bell" size={14} className="hw-knock__bell" />
          <span className="hw-knock__text">
            <span
              className="hw-knock__name"
              title={guest.email ? `${guest.name} · ${guest.email}` : undefined}
            >
              {guest.name}
            </span>{" "}
            <span className="hw-knock__what">
              {locked ? "is waiting · the huddle is locked" : "wants to join · guest"}
            </span>
          </span>
          <span className="hw-knock__actions">
            <button type="button" className="hw-knock__deny" onClick={() => onDeny(guest.id)}>
              Deny
            </button>
            <button
              type="button"
              className="hw-knock__admit"
              disabled={locked}
              title={locked ? "Unlock the huddle to let people in" : undefined}
              onClick={() => onAdmit(guest.id)}
            >
              Admit
            </button>
          </span>
        </div>
      ))}
      {more > 0 && (
        <button type="button" className="hw-knock__more" onClick={() => setAll(!all)}>
          {all ? "Show less" : `${more} more waiting · See all`}
        </button>
      )}
    </section>
  );
}

export function KnockPanel({ compact }: { compact?: boolean }) {
  const { current } = useHuddles();
  const tools = useGuestTools(useHuddleMeeting());
  return (
    <KnockList
      waiting={tools.waiting}
      locked={!!current?.locked}
      compact={compact}
      onAdmit={(id) => void tools.admit(id)}
      onDeny={(id) => void tools.deny(id)}
    />
  );
}
