import { createContext, useContext, type RefObject } from "react";

/** Where the layout put the open side panel: docked in its own column, or over the view. */
export interface SidePanelPlace {
  overlay: boolean;
  /** Docked: the layout (its first child is the sidebar). Over the view: the panel's layer. */
  container: RefObject<HTMLElement | null>;
}

export const SidePanelPlaceContext = createContext<SidePanelPlace | null>(null);

export function useSidePanelPlace(): SidePanelPlace | null {
  return useContext(SidePanelPlaceContext);
}
