// Small pieces of the kit: banners, dividers, empty states, pane headers, steps, tabs,
// skeletons, mention chips and the connection pill.
import { useEffect, useState, type KeyboardEvent, type ReactNode } from "react";
import { Button } from "./Button";
import { Icon } from "./icons/Icon";
import type { IconName } from "./icons/names";

export type BannerTone = "warning" | "danger" | "info" | "agent";

const BANNER_ICONS: Record<BannerTone, IconName> = {
  warning: "wifi-off",
  danger: "circle-alert",
  info: "info",
  agent: "sparkle",
};

export interface BannerProps {
  tone?: BannerTone;
  icon?: IconName;
  action?: ReactNode;
  children?: ReactNode;
  className?: string;
}

export function Banner({ tone = "warning", icon, action, children, className }: BannerProps) {
  return (
    <div
      className={`pm-banner pm-banner--${tone}${className ? ` ${className}` : ""}`}
      role={tone === "danger" ? "alert" : "status"}
    >
      <Icon name={icon ?? BANNER_ICONS[tone]} size={16} className="pm-banner__icon" />
      <div className="pm-banner__text">{children}</div>
      {action && <div className="pm-banner__action">{action}</div>}
    </div>
  );
}

export function Divider({
  align = "center",
  children,
}: {
  align?: "center" | "start";
  children?: ReactNode;
}) {
  return (
    <div className={`pm-divider pm-divider--${align}`} role="separator">
      {children && <span className="pm-divider__label">{children}</span>}
    </div>
  );
}

export function EmptyState({
  icon,
  text,
  action,
}: {
  icon?: IconName;
  text: ReactNode;
  action?: ReactNode;
}) {
  return (
    <div className="pm-empty">
      {icon && <Icon name={icon} size={28} className="pm-empty__icon" />}
      <div className="pm-empty__text">{text}</div>
      {action && <div className="pm-empty__action">{action}</div>}
    </div>
  );
}

export interface PaneHeaderProps {
  glyph?: ReactNode;
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
  back?: { label: string; onClick: () => void };
}

/** The header of every main view; also a strip the window can be dragged by. */
export function PaneHeader({ glyph, title, subtitle, actions, back }: PaneHeaderProps) {
  return (
    <header className="pm-pane-header" data-drag-strip="">
      {back && (
        <Button variant="ghost" size="sm" icon="arrow-left" onClick={back.onClick}>
          {back.label}
        </Button>
      )}
      {glyph && <span className="pm-pane-header__glyph">{glyph}</span>}
      <div className="pm-pane-header__titles">
        <h1 className="pm-pane-header__title">{title}</h1>
        {subtitle && <div className="pm-pane-header__subtitle">{subtitle}</div>}
      </div>
      {actions && <div className="pm-pane-header__actions">{actions}</div>}
    </header>
  );
}

export interface Step {
  title: ReactNode;
  detail?: ReactNode;
  action?: ReactNode;
  /** Default "locked". */
  state?: "done" | "current" | "locked" | string;
}

export function Steps({ steps }: { steps: readonly Step[] }) {
  return (
    <ol className="pm-steps">
      {steps.map((s, i) => {
        const state = s.state ?? "locked";
        return (
          <li key={i} className={`pm-step pm-step--${state}`}>
            <span className="pm-step__number" aria-hidden>
              {state === "done" ? "✓" : i + 1}
            </span>
            <div className="pm-step__body">
              <div className="pm-step__title">{s.title}</div>
              {s.detail && <div className="pm-step__detail">{s.detail}</div>}
              {s.action && <div className="pm-step__action">{s.action}</div>}
            </div>
          </li>
        );
      })}
    </ol>
  );
}

export interface TabsProps {
  /** A disabled tab is skipped by the arrow keys. */
  tabs: readonly { id: string; label: ReactNode; disabled?: boolean }[];
  value: string;
  onChange: (id: string) => void;
  className?: string;
  "aria-label"?: string;
}

export function Tabs({ tabs, value, onChange, className, ...aria }: TabsProps) {
  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = tabs.findIndex((t) => t.id === value);
    const open = tabs.map((t, i) => (t.disabled ? -1 : i)).filter((i) => i >= 0);
    const here = open.indexOf(at);
    let next = -1;
    if (e.key === "ArrowRight") next = open[(here + 1) % open.length] ?? -1;
    else if (e.key === "ArrowLeft") next = open[(here - 1 + open.length) % open.length] ?? -1;
    else if (e.key === "Home") next = open[0] ?? -1;
    else if (e.key === "End") next = open[open.length - 1] ?? -1;
    const tab = tabs[next];
    if (!tab) return;
    e.preventDefault();
    onChange(tab.id);
    const buttons = e.currentTarget.querySelectorAll<HTMLButtonElement>("[role=tab]");
    buttons[next]?.focus();
  };
  return (
    <div
      role="tablist"
      className={`pm-tabs${className ? ` ${className}` : ""}`}
      onKeyDown={onKey}
      {...aria}
    >
      {tabs.map((t) => (
        <button
          key={t.id}
          type="button"
          role="tab"
          className="pm-tab"
          aria-selected={t.id === value}
          tabIndex={t.id === value ? 0 : -1}
          disabled={t.disabled}
          onClick={() => onChange(t.id)}
        >
          {t.label}
        </button>
      ))}
    </div>
  );
}

export const SKELETON_DELAY_MS = 150;
const BAR_WIDTHS: readonly [number, number][] = [
  [62, 38],
  [46, 74],
  [70, 28],
  [54, 60],
  [38, 66],
  [66, 44],
];

export interface SkeletonProps {
  shape?: "row" | "card" | string;
  count?: number;
  label?: string;
}

/** Placeholders shown only after 150 ms, so quick loads never flash them. */
export function Skeleton({ shape = "row", count, label = "Loading" }: SkeletonProps) {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    const t = setTimeout(() => setShown(true), SKELETON_DELAY_MS);
    return () => clearTimeout(t);
  }, []);
  if (!shown) return null;
  const n = count ?? (shape === "card" ? 3 : 6);
  return (
    <div
      className={`pm-skeleton pm-skeleton--${shape}`}
      role="status"
      aria-busy="true"
      aria-label={label}
    >
      {Array.from({ length: n }, (_, i) => {
        const [a, b] = BAR_WIDTHS[i % BAR_WIDTHS.length]!;
        if (shape === "row") {
          return (
            <div key={i} className="pm-skeleton__row">
              <span className="pm-skeleton__avatar pm-shimmer" />
              <span className="pm-skeleton__bars">
                <span className="pm-skeleton__bar pm-shimmer" style={{ width: `${a}%` }} />
                <span className="pm-skeleton__bar pm-shimmer" style={{ width: `${b}%` }} />
              </span>
            </div>
          );
        }
        if (shape === "card") {
          return (
            <div key={i} className="pm-skeleton__card">
              <span className="pm-skeleton__title pm-shimmer" style={{ width: `${a}%` }} />
              <span className="pm-skeleton__bar pm-shimmer" style={{ width: `${b}%` }} />
              <span className="pm-skeleton__bar pm-shimmer" style={{ width: `${a}%` }} />
            </div>
          );
        }
        return <span key={i} className="pm-skeleton__item pm-shimmer" />;
      })}
    </div>
  );
}

export interface MentionChipProps {
  handle: string;
  kind?: "human" | "agent";
  /** The viewer is the one mentioned. */
  me?: boolean;
}

export function MentionChip({ handle, kind = "human", me }: MentionChipProps) {
  const classes = ["pm-mention"];
  if (kind === "agent") classes.push("pm-mention--agent");
  if (me) classes.push("pm-mention--me");
  return <span className={classes.join(" ")}>@{handle}</span>;
}

const PILL_TEXT = { online: "Live", connecting: "Connecting…", offline: "Offline, retrying" };

export function ConnectionPill({
  state,
  light,
}: {
  state: "online" | "connecting" | "offline";
  /** Drawn for a dark background. */
  light?: boolean;
}) {
  return (
    <span className={`pm-conn pm-conn--${state}${light ? " pm-conn--light" : ""}`} role="status">
      <span className="pm-conn__dot" aria-hidden />
      {PILL_TEXT[state]}
    </span>
  );
}
