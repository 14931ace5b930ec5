// Which side panel the layout shows: at most one, the first open one in this order.

/** Every side panel of the layout, highest priority first; a new panel adds its name here. */
export const SIDE_PANEL_ORDER = ["thread", "task", "todo", "app", "eventInspector"] as const;
export type SidePanelKind = (typeof SIDE_PANEL_ORDER)[number];

/** The panel to show among those asking to be open, or null. */
export function panelPriority(open: Partial<Record<SidePanelKind, boolean>>): SidePanelKind | null {
  return SIDE_PANEL_ORDER.find((kind) => open[kind] === true) ?? null;
}
