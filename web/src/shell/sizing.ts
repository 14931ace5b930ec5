// Widths of the sidebar and side panels: limits, keyboard steps and stored values.

export const RAIL_WIDTH = 56;
export const NARROW_WINDOW = 860;
export const OVERLAY_WINDOW = 1100;
export const SIDEBAR_DEFAULT = 248;
export const SIDEBAR_MIN = 200;
export const SIDEBAR_MAX = 480;
export const PANEL_MIN = 320;

/** The widest the sidebar may be in a window of this width: min(480, 45 %), never below 200. */
export function sidebarMax(windowWidth: number): number {
  return Math.max(SIDEBAR_MIN, Math.min(SIDEBAR_MAX, windowWidth * 0.45));
}

export function clampSidebar(width: number, windowWidth: number): number {
  if (!Number.isFinite(width)) return SIDEBAR_DEFAULT;
  return Math.round(Math.min(Math.max(width, SIDEBAR_MIN), sidebarMax(windowWidth)));
}

/** A stored width as text; anything that is not a positive number reads as the default. */
export function parseStoredSidebar(text: string | null): number {
  const n = text === null ? NaN : Number(text);
  return Number.isFinite(n) && n > 0 ? n : SIDEBAR_DEFAULT;
}

/** The width a key press asks for, before clamping; null for keys the separator ignores. */
export function sidebarKeyStep(key: string, shift: boolean, current: number): number | null {
  const step = shift ? 48 : 16;
  switch (key) {
    case "ArrowRight":
      return current + step;
    case "ArrowLeft":
      return current - step;
    case "Home":
      return SIDEBAR_MIN;
    case "End":
      return SIDEBAR_MAX;
    default:
      return null;
  }
}

export type SidebarForm = "full" | "rail";

/** Below 860 px always a rail; otherwise a rail when folded. */
export function sidebarForm(windowWidth: number, folded: boolean): SidebarForm {
  return windowWidth < NARROW_WINDOW || folded ? "rail" : "full";
}

export const PANEL_DEFAULTS = {
  thread: 380,
  eventInspector: 420,
  appPanel: 460,
  fileDetail: 380,
  todo: 420,
  task: 424,
} as const;
export type PanelKind = keyof typeof PANEL_DEFAULTS;

/** The stored width when it is at least 320 px, else the panel's default. */
export function storedPanelWidth(kind: PanelKind, text: string | null): number {
  const n = text === null ? NaN : Number(text);
  return Number.isFinite(n) && n >= PANEL_MIN ? n : PANEL_DEFAULTS[kind];
}

/** The widest a panel may be: leaves 360 px for the main view (48 px as an overlay). */
export function panelMax(room: number, overlay: boolean): number {
  return Math.max(PANEL_MIN, room - (overlay ? 48 : 360));
}

export function clampPanel(width: number, room: number, overlay: boolean): number {
  return Math.round(Math.min(Math.max(width, PANEL_MIN), panelMax(room, overlay)));
}

/** Panels grow to the left: Arrow Left widens, Arrow Right narrows. */
export function panelKeyStep(
  key: string,
  shift: boolean,
  current: number,
  max: number,
): number | null {
  const step = shift ? 96 : 32;
  switch (key) {
    case "ArrowLeft":
      return current + step;
    case "ArrowRight":
      return current - step;
    case "Home":
      return PANEL_MIN;
    case "End":
      return max;
    default:
      return null;
  }
}
