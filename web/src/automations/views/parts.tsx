// Small pieces every automations view shares: the bolt glyph, the pills, the trial toast.
import { Badge, Icon, Isolate } from "../../ui";
import type { Pill } from "../status";

export function PillBadge({ pill }: { pill: Pill }) {
  return (
    <span title={pill.title} className="pm-auto-pill">
      <Badge tone={pill.tone}>{pill.label}</Badge>
    </span>
  );
}

/** The bolt, marked when it needs a look or is paused. */
export function Bolt({ mark }: { mark?: "attention" | "paused" | null }) {
  return (
    <span className="pm-auto-bolt" data-mark={mark ?? undefined} aria-hidden>
      <Icon name="zap" size={16} />
    </span>
  );
}

/** A room's name with its lock or hash. */
export function RoomName({ name, isPrivate }: { name: string; isPrivate: boolean }) {
  return (
    <span className="pm-auto-room">
      <Icon name={isPrivate ? "lock" : "hash"} size={13} />
      <Isolate>{name}</Isolate>
    </span>
  );
}
