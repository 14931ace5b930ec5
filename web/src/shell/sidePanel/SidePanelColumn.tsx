import { useMemo, useRef, type ReactNode, type RefObject } from "react";
import { SidePanelPlaceContext } from "./place";
import "./sidePanel.css";

export interface SidePanelColumnProps {
  /** Below 1100 px the panel floats over the main view. */
  overlay: boolean;
  /** The layout: docked panels measure their room from it. */
  layout: RefObject<HTMLElement | null>;
  /** Where the main view starts, for the layer over it. */
  mainLeft: number;
  /** A click on the scrim. */
  onClose(): void;
  children: ReactNode;
}

/** The layout's side-panel place: a third grid column, or a layer over the main view. */
export function SidePanelColumn({
  overlay,
  layout,
  mainLeft,
  onClose,
  children,
}: SidePanelColumnProps) {
  const layer = useRef<HTMLDivElement>(null);
  const place = useMemo(
    () => ({ overlay, container: overlay ? layer : layout }),
    [overlay, layout],
  );
  if (!overlay) {
    return (
      <div className="pm-sidepanel" data-docked="1">
        <SidePanelPlaceContext.Provider value={place}>{children}</SidePanelPlaceContext.Provider>
      </div>
    );
  }
  return (
    <div ref={layer} className="pm-sidepanel-layer" style={{ left: mainLeft }}>
      <div className="pm-sidepanel" data-overlay="1">
        <SidePanelPlaceContext.Provider value={place}>{children}</SidePanelPlaceContext.Provider>
      </div>
      {/* After the panel, so an empty panel hides it by a sibling rule (see sidePanel.css). */}
      <div className="pm-sidepanel-layer__scrim" onClick={onClose} />
    </div>
  );
}
