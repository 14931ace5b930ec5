import { useRef } from "react";
import { SIDEBAR_DEFAULT, SIDEBAR_MAX, SIDEBAR_MIN, clampSidebar, sidebarKeyStep } from "./sizing";

export interface SidebarResizerProps {
  width: number;
  windowWidth: number;
  /** While dragging: follow the pointer without storing; null when the drag ends unstored. */
  onPreview(width: number | null): void;
  /** Store the width (release, keys, double-click). */
  onCommit(width: number): void;
}

/** The sidebar's edge: drag, double-click to reset, arrow keys, Home and End. */
export function SidebarResizer({ width, windowWidth, onPreview, onCommit }: SidebarResizerProps) {
  const drag = useRef<{ startX: number; startWidth: number; last: number } | null>(null);
  return (
    <div
      className="pm-sidebar-resizer"
      role="separator"
      aria-orientation="vertical"
      aria-label="Resize the sidebar"
      aria-valuemin={SIDEBAR_MIN}
      aria-valuemax={Math.min(SIDEBAR_MAX, clampSidebar(SIDEBAR_MAX, windowWidth))}
      aria-valuenow={width}
      title="Drag to resize · double-click to reset"
      tabIndex={0}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        drag.current = { startX: e.clientX, startWidth: width, last: width };
      }}
      onPointerMove={(e) => {
        const d = drag.current;
        if (!d) return;
        d.last = clampSidebar(d.startWidth + e.clientX - d.startX, windowWidth);
        onPreview(d.last);
      }}
      onPointerUp={() => {
        const d = drag.current;
        drag.current = null;
        if (!d) return;
        if (d.last !== d.startWidth) onCommit(d.last);
        else onPreview(null);
      }}
      onPointerCancel={() => {
        // A drag the system took away stores nothing and shows the stored width again.
        if (!drag.current) return;
        drag.current = null;
        onPreview(null);
      }}
      onDoubleClick={() => onCommit(SIDEBAR_DEFAULT)}
      onKeyDown={(e) => {
        const next = sidebarKeyStep(e.key, e.shiftKey, width);
        if (next === null) return;
        e.preventDefault();
        onCommit(clampSidebar(next, windowWidth));
      }}
    />
  );
}
