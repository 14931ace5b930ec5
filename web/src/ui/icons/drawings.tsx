// Our own drawings: the two-tone icons used in the duotone style, and the brand logos.
// Loaded with the icon set. Planes are filled and shown faint by the stylesheet.
import type { ReactNode } from "react";

const plane = (d: string) => <path className="pm-icon__plane" d={d} fill="currentColor" />;
const detail = (d: string) => (
  <path
    className="pm-icon__detail"
    d={d}
    fill="none"
    stroke="currentColor"
    strokeWidth={2}
    strokeLinecap="round"
    strokeLinejoin="round"
  />
);
const rect = (x: number, y: number, w: number, h: number, r = 2) =>
  `M${x + r} ${y}h${w - 2 * r}a${r} ${r} 0 0 1 ${r} ${r}v${h - 2 * r}a${r} ${r} 0 0 1-${r} ${r}h-${w - 2 * r}a${r} ${r} 0 0 1-${r}-${r}v-${h - 2 * r}a${r} ${r} 0 0 1 ${r}-${r}z`;

const two = (planeD: string, detailD: string): ReactNode => (
  <>
    {plane(planeD)}
    {detail(detailD)}
  </>
);

export const DUOTONE: Record<string, ReactNode> = {
  inbox: two(
    "M3 13h5l1.5 2.5h5L16 13h5v5a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z",
    "M3 13h5l1.5 2.5h5L16 13h5M3 13l2.6-6.9A1.7 1.7 0 0 1 7.2 5h9.6a1.7 1.7 0 0 1 1.6 1.1L21 13v5a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z",
  ),
  folder: two(
    "M3 10h18v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z",
    "M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2zM3 10h18",
  ),
  "folder-open": two(
    "M5.2 11.7A1 1 0 0 1 6.1 11H21l-2.1 7.1a2 2 0 0 1-1.9 1.4H5a2 2 0 0 1-1.9-1.5z",
    "M3 18V7a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2v2M3.1 18l2.1-6.3A1 1 0 0 1 6.1 11H21l-2.1 7.1a2 2 0 0 1-1.9 1.4H5a2 2 0 0 1-1.9-1.5z",
  ),
  "list-todo": two(
    `${rect(3, 4, 6, 6, 1.5)}${rect(3, 14, 6, 6, 1.5)}`,
    `M4.6 7.2l1.3 1.3L8.5 5.8${rect(3, 14, 6, 6, 1.5)}M13 6h8M13 12h8M13 18h8`,
  ),
  "book-open": two(
    "M2 5h6a4 4 0 0 1 4 4v11a3 3 0 0 0-3-3H2zM22 5h-6a4 4 0 0 0-4 4v11a3 3 0 0 1 3-3h7z",
    "M2 5h6a4 4 0 0 1 4 4v11a3 3 0 0 0-3-3H2zM22 5h-6a4 4 0 0 0-4 4v11a3 3 0 0 1 3-3h7z",
  ),
  briefcase: two(
    rect(2, 7, 20, 13),
    `${rect(2, 7, 20, 13)}M8 7V5a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2M2 13h20M12 12v2`,
  ),
  kanban: two(
    `${rect(3, 3, 5, 14, 1.5)}${rect(16, 3, 5, 18, 1.5)}`,
    `${rect(3, 3, 5, 14, 1.5)}${rect(9.5, 3, 5, 9, 1.5)}${rect(16, 3, 5, 18, 1.5)}`,
  ),
  "layout-dashboard": two(
    `${rect(3, 3, 8, 9, 1.5)}${rect(13, 12, 8, 9, 1.5)}`,
    `${rect(3, 3, 8, 9, 1.5)}${rect(13, 3, 8, 5, 1.5)}${rect(13, 12, 8, 9, 1.5)}${rect(3, 16, 8, 5, 1.5)}`,
  ),
  zap: two("M13 2 4 14h7l-1 8 9-12h-7z", "M13 2 4 14h7l-1 8 9-12h-7z"),
  hash: two(rect(6, 6, 12, 12), "M4 9h16M4 15h16M10 3 8 21M16 3l-2 18"),
  headphones: two(
    "M3 14h3a2 2 0 0 1 2 2v3a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2zM21 14h-3a2 2 0 0 0-2 2v3a2 2 0 0 0 2 2h1a2 2 0 0 0 2-2z",
    "M3 18v-6a9 9 0 0 1 18 0v6M3 14h3a2 2 0 0 1 2 2v3a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2zM21 14h-3a2 2 0 0 0-2 2v3a2 2 0 0 0 2 2h1a2 2 0 0 0 2-2z",
  ),
  "calendar-days": two(
    "M3 10h18v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z",
    `${rect(3, 4, 18, 18)}M16 2v4M8 2v4M3 10h18M8 14h.01M12 14h.01M16 14h.01M8 18h.01M12 18h.01M16 18h.01`,
  ),
  "calendar-plus": two(
    "M3 10h18v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z",
    `${rect(3, 4, 18, 18)}M16 2v4M8 2v4M3 10h18M12 13v6M9 16h6`,
  ),
  lock: two(rect(4, 11, 16, 10), `${rect(4, 11, 16, 10)}M8 11V7a4 4 0 0 1 8 0v4M12 15v2`),
};

const solid = (d: string, fill = "currentColor", rule?: "evenodd") => (
  <path d={d} fill={fill} fillRule={rule} clipRule={rule} />
);

export const BRANDS: Record<string, ReactNode> = {
  github: solid(
    "M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zM9 20v-2.5c-2.8.6-3.4-1.3-3.4-1.3-.5-1.1-1.1-1.5-1.1-1.5-.9-.6.1-.6.1-.6 1 .1 1.5 1 1.5 1 .9 1.5 2.3 1.1 2.9.8.1-.6.3-1.1.6-1.3-2.2-.3-4.6-1.1-4.6-5 0-1.1.4-2 1-2.7-.1-.3-.4-1.3.1-2.7 0 0 .8-.3 2.7 1a9.4 9.4 0 0 1 5 0c1.9-1.3 2.7-1 2.7-1 .5 1.4.2 2.4.1 2.7.6.7 1 1.6 1 2.7 0 3.9-2.4 4.7-4.6 5 .4.3.7.9.7 1.8V20z",
    "currentColor",
    "evenodd",
  ),
  linear: solid(
    "M3.4 13.6l7 7a9 9 0 0 1-7-7zM3 10.7l10.3 10.3a9 9 0 0 0 1.9-.5L3.5 8.8a9 9 0 0 0-.5 1.9zM4.3 7.1l12.6 12.6a9 9 0 0 0 1.4-1.1L5.4 5.7a9 9 0 0 0-1.1 1.4zM6.9 4.3A9 9 0 1 1 19.7 17.1z",
  ),
  notion: (
    <>
      <path d={rect(3, 3, 18, 18, 3)} fill="none" stroke="currentColor" strokeWidth={2} />
      <path
        d="M8 17V7l8 10V7"
        fill="none"
        stroke="currentColor"
        strokeWidth={2}
        strokeLinejoin="round"
      />
    </>
  ),
  slack: (
    <>
      {solid(rect(8.5, 2, 3, 9, 1.5), "#36c5f0")}
      {solid(rect(2, 8.5, 6, 3, 1.5), "#36c5f0")}
      {solid(rect(13, 8.5, 9, 3, 1.5), "#2eb67d")}
      {solid(rect(12.5, 2, 3, 6, 1.5), "#2eb67d")}
      {solid(rect(12.5, 13, 3, 9, 1.5), "#ecb22e")}
      {solid(rect(16, 12.5, 6, 3, 1.5), "#ecb22e")}
      {solid(rect(2, 12.5, 9, 3, 1.5), "#e01e5a")}
      {solid(rect(8.5, 16, 3, 6, 1.5), "#e01e5a")}
    </>
  ),
  "google-drive": (
    <>
      {solid("M8.3 3h7.4l6.3 11h-7.4z", "#f4b400")}
      {solid("M8.3 3 2 14l3.7 6.5L12 9.5z", "#0f9d58")}
      {solid("M5.7 20.5h12.6L22 14H9.4z", "#4285f4")}
    </>
  ),
  postgres: (
    <>
      {solid(
        "M12 3c-4.4 0-7 2.6-7 6.5 0 3 1.3 5.3 2.6 6.8.6.7 1.4.6 1.9-.1l.5-.8v3.1c0 1 .8 1.5 1.6 1.5h.8c.9 0 1.6-.7 1.6-1.6v-2.9c2.5-.5 4-2.7 4-2.7s1 .4 1.8-.2c.6-.5.2-1.4-.5-1.8.4-1 .7-2.1.7-3.3C19 5.6 16.4 3 12 3z",
        "#336791",
      )}
      <circle cx={14.5} cy={8.5} r={1} fill="#fff" />
    </>
  ),
  sentry: solid(
    "M13.9 4.2a2.2 2.2 0 0 0-3.8 0L7.7 8.4a10.6 10.6 0 0 1 5.9 8.6h-1.7a8.9 8.9 0 0 0-5-7.1l-2.3 3.9a5.1 5.1 0 0 1 2.9 3.2H3.8a.4.4 0 0 1-.3-.5l1.1-1.9a3.7 3.7 0 0 0-1.2-.7l-1.1 1.9a2 2 0 0 0 1.7 3h5.4a6.8 6.8 0 0 0-2.9-5.6l.9-1.5a8.6 8.6 0 0 1 3.7 7.1h4.5a13 13 0 0 0-5.9-11.2l1.7-3a.4.4 0 0 1 .6-.1l7.6 13a.4.4 0 0 1-.3.5h-1.8v1.5h1.8a2 2 0 0 0 1.8-2.9z",
    "#6c5fc7",
  ),
  vercel: solid("M12 3 22 20H2z"),
  stripe: (
    <>
      {solid(rect(2, 2, 20, 20, 5), "#635bff")}
      <path
        d="M15.2 8.6c-.8-.6-1.9-.9-3-.9-1.7 0-2.9.8-2.9 2.1 0 2.7 5.5 1.7 5.5 4.4 0 1.3-1.2 2.2-3 2.2-1.2 0-2.4-.4-3.3-1.1"
        fill="none"
        stroke="#fff"
        strokeWidth={2}
        strokeLinecap="round"
      />
    </>
  ),
  bitbucket: solid("M3 4h18l-2.6 16H5.6zM9.5 10l.7 5h3.6l.7-5z", "#2684ff", "evenodd"),
};
