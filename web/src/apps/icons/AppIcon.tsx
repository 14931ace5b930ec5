import { DRAWINGS } from "./drawings";
import { glyphLabel, parseIcon } from "./icons";
import "./icons.css";

export interface AppIconProps {
  /** The stored icon value: "glyph[:tone]" or an emoji. */
  value: string | null | undefined;
  /** Pixels. */
  size?: number;
  /** Read aloud instead of staying decorative. */
  label?: string;
}

/** An app's icon: its glyph on a rounded square in its tone. */
export function AppIcon({ value, size = 32, label }: AppIconProps) {
  const { glyph, tone } = parseIcon(value);
  const inner = size * 0.6;
  const offset = (size - inner) / 2;
  return (
    <svg
      className="pm-app-icon"
      data-glyph={glyph}
      data-tone={tone}
      width={size}
      height={size}
      viewBox={`0 0 ${size} ${size}`}
      role={label ? "img" : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      style={{ color: "#fff", flex: "none" }}
    >
      {label ? <title>{label}</title> : null}
      <rect width={size} height={size} rx={size * 0.28} fill={`var(--avatar-${tone})`} />
      <g
        transform={`translate(${offset} ${offset}) scale(${inner / 24})`}
        strokeLinecap="round"
        strokeLinejoin="round"
      >
        {DRAWINGS[glyph]}
      </g>
    </svg>
  );
}

/** The glyph's own name, for labels. */
export function appIconLabel(value: string | null | undefined): string {
  return glyphLabel(parseIcon(value).glyph);
}
