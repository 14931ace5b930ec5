import type { ReactNode } from "react";
import { StatusDot } from "../ui";

export interface NavItemProps {
  glyph: ReactNode;
  label: string;
  /** A count or short text at the end. */
  trailing?: ReactNode;
  active?: boolean;
  muted?: boolean;
  unread?: boolean;
  /** A dot on the glyph: something waits there. */
  dot?: boolean;
  /** What the dot says to a screen reader. */
  dotLabel?: string;
  /** An agent's presence, as a dot at the foot of its portrait. */
  presence?: "online" | "offline";
  /** A small mark after the label (the agent mark). */
  mark?: ReactNode;
  title?: string;
  rail: boolean;
  onClick: () => void;
}

/** One entry of the sidebar; in the rail the label becomes the tooltip. */
export function NavItem({
  glyph,
  label,
  trailing,
  active,
  muted,
  unread,
  dot,
  dotLabel,
  presence,
  mark,
  title,
  rail,
  onClick,
}: NavItemProps) {
  return (
    <button
      type="button"
      className="pm-nav-item"
      aria-current={active ? "page" : undefined}
      data-muted={muted ? "1" : undefined}
      data-unread={unread ? "1" : undefined}
      data-marked={mark && !rail ? "1" : undefined}
      aria-label={rail ? label : undefined}
      title={title ?? (rail ? label : undefined)}
      onClick={onClick}
    >
      {/* The label names the entry; a portrait's own name would only repeat it. */}
      <span className="pm-nav-item__glyph" aria-hidden>
        {glyph}
        {dot && <span className="pm-nav-item__dot" />}
        {presence && <StatusDot status={presence} agent className="pm-nav-item__presence" />}
      </span>
      {dot && dotLabel && <span className="pm-visually-hidden">{dotLabel}</span>}
      {!rail && <span className="pm-nav-item__label">{label}</span>}
      {!rail && mark}
      {!rail && trailing !== undefined && trailing !== null && (
        <span className="pm-nav-item__trail">{trailing}</span>
      )}
    </button>
  );
}
