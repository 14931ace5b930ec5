// The sixteen glyphs, drawn on a 24-unit grid: a line, a soft fill and an accent.
import type { ReactNode } from "react";
import type { GlyphId } from "./icons";

const line = { fill: "none", stroke: "currentColor", strokeWidth: 2 } as const;
const soft = { fill: "currentColor", fillOpacity: 0.28, stroke: "none" } as const;
const accent = { fill: "none", stroke: "var(--app-icon-accent)", strokeWidth: 2.4 } as const;
const dot = { fill: "var(--app-icon-accent)", stroke: "none" } as const;

export const DRAWINGS: Record<GlyphId, ReactNode> = {
  dashboard: (
    <>
      <rect x="3" y="3" width="8" height="8" rx="2" {...soft} />
      <rect x="3" y="3" width="8" height="8" rx="2" {...line} />
      <rect x="13" y="3" width="8" height="5" rx="2" {...line} />
      <rect x="3" y="13" width="8" height="8" rx="2" {...line} />
      <rect x="13" y="10" width="8" height="11" rx="2" {...line} />
      <path d="M15.5 17.5l1.5-2.5 1.5 1.5" {...accent} />
    </>
  ),
  checklist: (
    <>
      <rect x="4" y="3" width="16" height="18" rx="2.5" {...soft} />
      <rect x="4" y="3" width="16" height="18" rx="2.5" {...line} />
      <path d="M8 9l1.5 1.5L12 8M8 15l1.5 1.5L12 14" {...accent} />
      <path d="M14 9.5h3M14 15.5h3" {...line} />
    </>
  ),
  chart: (
    <>
      <path d="M4 20V4M4 20h16" {...line} />
      <path d="M4 20l5-7 4 3 7-9v13z" {...soft} />
      <path d="M4 17l5-4 4 3 7-9" {...accent} />
    </>
  ),
  table: (
    <>
      <rect x="3" y="4" width="18" height="5" rx="1" {...soft} />
      <rect x="3" y="4" width="18" height="16" rx="2.5" {...line} />
      <path d="M3 9h18M3 14.5h18M9.5 9v11" {...line} />
      <path d="M13 17.5h5" {...accent} />
    </>
  ),
  calendar: (
    <>
      <rect x="3" y="5" width="18" height="5" {...soft} />
      <rect x="3" y="5" width="18" height="16" rx="2.5" {...line} />
      <path d="M3 10h18M8 3v4M16 3v4" {...line} />
      <rect x="14" y="14" width="3.5" height="3.5" rx="0.8" {...dot} />
    </>
  ),
  kanban: (
    <>
      <rect x="3" y="3" width="5" height="15" rx="1.5" {...soft} />
      <rect x="3" y="3" width="5" height="15" rx="1.5" {...line} />
      <rect x="10" y="3" width="5" height="10" rx="1.5" {...line} />
      <rect x="17" y="3" width="4" height="18" rx="1.5" {...line} />
      <path d="M12.5 16v4" {...accent} />
    </>
  ),
  form: (
    <>
      <rect x="4" y="3" width="16" height="18" rx="2.5" {...line} />
      <rect x="7" y="7" width="10" height="3" rx="1" {...soft} />
      <path d="M7 14h10" {...line} />
      <path d="M7 18h5" {...accent} />
    </>
  ),
  map: (
    <>
      <path d="M9 4l6 3v13l-6-3z" {...soft} />
      <path d="M3 6l6-2 6 3 6-2v13l-6 2-6-3-6 2z M9 4v13M15 7v13" {...line} />
      <circle cx="18" cy="10" r="1.6" {...dot} />
    </>
  ),
  money: (
    <>
      <rect x="2.5" y="6" width="19" height="12" rx="2.5" {...soft} />
      <rect x="2.5" y="6" width="19" height="12" rx="2.5" {...line} />
      <circle cx="12" cy="12" r="2.8" {...accent} />
      <path d="M6 9.5v5M18 9.5v5" {...line} />
    </>
  ),
  people: (
    <>
      <circle cx="9" cy="8" r="3.5" {...soft} />
      <circle cx="9" cy="8" r="3.5" {...line} />
      <path d="M2.5 20c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6" {...line} />
      <path d="M16 5a3.3 3.3 0 0 1 0 6.4M18 14.3c2 .8 3.5 2.8 3.5 5.7" {...accent} />
    </>
  ),
  docs: (
    <>
      <path d="M6 3h8l5 5v13H6z" {...soft} />
      <path d="M6 3h8l5 5v13H6z M14 3v5h5" {...line} />
      <path d="M9 13h7M9 17h5" {...accent} />
    </>
  ),
  rocket: (
    <>
      <path d="M12 2.5c3.5 2.5 5 6.5 4 11.5H8c-1-5 .5-9 4-11.5z" {...soft} />
      <path
        d="M12 2.5c3.5 2.5 5 6.5 4 11.5H8c-1-5 .5-9 4-11.5z M8 14l-3 3 3.5.5M16 14l3 3-3.5.5"
        {...line}
      />
      <circle cx="12" cy="9" r="1.8" {...line} />
      <path d="M10.5 18v3M13.5 18v3" {...accent} />
    </>
  ),
  bug: (
    <>
      <rect x="7" y="7" width="10" height="13" rx="5" {...soft} />
      <rect x="7" y="7" width="10" height="13" rx="5" {...line} />
      <path
        d="M9 7a3 3 0 0 1 6 0M3 12h4M17 12h4M4 18l3-1.5M20 18l-3-1.5M4 6.5L7 9M20 6.5L17 9"
        {...line}
      />
      <path d="M12 11v6" {...accent} />
    </>
  ),
  inbox: (
    <>
      <path
        d="M3 13h5l1.5 3h5l1.5-3h5v5.5a2.5 2.5 0 0 1-2.5 2.5h-13A2.5 2.5 0 0 1 3 18.5z"
        {...soft}
      />
      <path
        d="M3 13l3-8h12l3 8v5.5a2.5 2.5 0 0 1-2.5 2.5h-13A2.5 2.5 0 0 1 3 18.5z M3 13h5l1.5 3h5l1.5-3h5"
        {...line}
      />
      <path d="M9 9h6" {...accent} />
    </>
  ),
  clock: (
    <>
      <circle cx="12" cy="12" r="9" {...soft} />
      <circle cx="12" cy="12" r="9" {...line} />
      <path d="M12 7v5l3.5 2" {...accent} />
    </>
  ),
  sparkle: (
    <>
      <path d="M10 3l1.8 5.2L17 10l-5.2 1.8L10 17l-1.8-5.2L3 10l5.2-1.8z" {...soft} />
      <path d="M10 3l1.8 5.2L17 10l-5.2 1.8L10 17l-1.8-5.2L3 10l5.2-1.8z" {...line} />
      <path d="M18 15v6M15 18h6" {...accent} />
    </>
  ),
};
