import { createContext, useContext, type ReactNode } from "react";
import { useIconSet } from "./iconSet";
import { AGENT_MARK_PATH } from "./marks";
import type { BrandName, IconName } from "./names";

export type IconStyle = "duotone" | "mono";

const IconStyleContext = createContext<IconStyle>("duotone");

/** Dense controls (the composer, the clip recorder) draw their icons as plain outlines. */
export function IconStyleProvider({ style, children }: { style: IconStyle; children: ReactNode }) {
  return <IconStyleContext.Provider value={style}>{children}</IconStyleContext.Provider>;
}

const BRAND_NAMES: ReadonlySet<string> = new Set<BrandName>([
  "github",
  "linear",
  "notion",
  "slack",
  "google-drive",
  "postgres",
  "sentry",
  "vercel",
  "stripe",
  "bitbucket",
]);

export function isBrand(name: string): name is BrandName {
  return BRAND_NAMES.has(name);
}

export interface IconProps {
  name: IconName | BrandName;
  /** Pixels; default 16. */
  size?: number;
  /** Accessible name; without one the icon is hidden from assistive technology. */
  title?: string;
  className?: string;
}

export function Icon({ name, size = 16, title, className }: IconProps) {
  const style = useContext(IconStyleContext);
  const set = useIconSet();
  const brand = isBrand(name);
  let body: ReactNode = null;
  if (name === "agent") {
    body = <path d={AGENT_MARK_PATH} fill="currentColor" fillRule="evenodd" />;
  } else if (set && brand) {
    body = set.BRANDS[name];
  } else if (set && style === "duotone" && set.DUOTONE[name]) {
    body = set.DUOTONE[name];
  } else if (set) {
    const Outline = set.LUCIDE[name];
    if (Outline) {
      body =
        style === "mono" ? (
          <Outline size={24} strokeWidth={1.8} />
        ) : (
          <>
            <Outline size={24} className="pm-icon__plane" fill="currentColor" stroke="none" />
            <Outline size={24} className="pm-icon__detail" strokeWidth={2} />
          </>
        );
    }
  }
  const classes = ["pm-icon", `pm-icon--${style}`, brand ? "pm-icon--brand" : "", className ?? ""]
    .filter(Boolean)
    .join(" ");
  return (
    <svg
      className={classes}
      data-icon={name}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      {...(title ? { role: "img", "aria-label": title } : { "aria-hidden": true })}
    >
      {body}
    </svg>
  );
}
