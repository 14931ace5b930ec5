// One resizable side panel: its stored width, the room it has, and the handle that changes it.
// Every side panel of the layout uses this; the panel puts `ref` on its outer element.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type HTMLAttributes,
  type KeyboardEvent,
  type PointerEvent,
} from "react";
import { readStored, writeStored } from "../../lib/storageKeys";
import { PANEL_MIN, panelKeyStep } from "../sizing";
import { useSidePanelPlace } from "./place";
import { clampWidth, panelMaxWidth, readPanelWidth } from "./width";

export interface ResizablePanelOptions {
  storageKey: string;
  defaultWidth: number;
  min?: number;
  /** The handle's accessible name, e.g. "Resize thread". */
  label?: string;
}

export interface ResizablePanel {
  ref: (el: HTMLElement | null) => void;
  width: number;
  /** The widest it may be now; null until measured. */
  max: number | null;
  /** At its maximum: the expand toggle then goes back to the default. */
  expanded: boolean;
  overlay: boolean;
  toggleExpand(): void;
  handleProps: HTMLAttributes<HTMLDivElement>;
}

export function useResizablePanel({
  storageKey,
  defaultWidth,
  min = PANEL_MIN,
  label = "Resize the panel",
}: ResizablePanelOptions): ResizablePanel {
  const place = useSidePanelPlace();
  const overlay = place?.overlay ?? false;
  const [stored, setStored] = useState(() =>
    readPanelWidth(readStored(storageKey), defaultWidth, min),
  );
  const [max, setMax] = useState<number | null>(null);
  const measured = useRef<number | null>(null);
  const [el, setEl] = useState<HTMLElement | null>(null);
  const drag = useRef<{ startX: number; startWidth: number; last: number } | null>(null);

  const width = clampWidth(stored, min, max ?? Infinity);
  const expanded = max !== null && width >= max;

  const measure = useCallback(() => {
    if (!el) return;
    const container = place?.container.current ?? el.parentElement;
    if (!container) return;
    const right = el.getBoundingClientRect().right;
    const next = overlay
      ? panelMaxWidth(
          right,
          { overlay: true, containerLeft: container.getBoundingClientRect().left },
          min,
        )
      : panelMaxWidth(
          right,
          {
            overlay: false,
            firstChildRight: container.firstElementChild?.getBoundingClientRect().right ?? 0,
          },
          min,
        );
    // Most reports leave the room as it was: those render nothing.
    if (next === measured.current) return;
    measured.current = next;
    setMax(next);
  }, [el, place, overlay, min]);

  // Measured before paint, and again whenever the room around the panel changes: from the
  // observer, which reports once a frame after layout, so its reads cost no extra layout. The
  // window's resize event is only for engines without one (it also resizes the container).
  useLayoutEffect(measure, [measure]);
  useEffect(() => {
    const container = place?.container.current ?? el?.parentElement;
    if (!container || typeof ResizeObserver === "undefined") {
      window.addEventListener("resize", measure);
      return () => window.removeEventListener("resize", measure);
    }
    const observer = new ResizeObserver(() => measure());
    observer.observe(container);
    return () => observer.disconnect();
  }, [measure, place, el]);

  const commit = useCallback(
    (next: number) => {
      const value = clampWidth(next, min, max ?? Infinity);
      setStored(value);
      writeStored(storageKey, String(value));
    },
    [min, max, storageKey],
  );

  const toggleExpand = useCallback(() => {
    if (max === null) return;
    commit(expanded ? defaultWidth : max);
  }, [commit, expanded, defaultWidth, max]);

  // While dragging the width goes straight to the element: the panel's content doesn't
  // render again on every pointer move. React takes over again on release.
  const show = (value: number) => {
    if (el) el.style.width = `${value}px`;
  };

  const handleProps: HTMLAttributes<HTMLDivElement> = {
    role: "separator",
    "aria-orientation": "vertical",
    "aria-label": label,
    "aria-valuemin": min,
    "aria-valuemax": max ?? undefined,
    "aria-valuenow": width,
    title: "Drag to resize · double-click to reset",
    tabIndex: 0,
    onPointerDown: (e: PointerEvent<HTMLDivElement>) => {
      if (e.button !== 0) return;
      e.preventDefault();
      e.currentTarget.setPointerCapture?.(e.pointerId);
      drag.current = { startX: e.clientX, startWidth: width, last: width };
    },
    onPointerMove: (e: PointerEvent<HTMLDivElement>) => {
      const d = drag.current;
      if (!d) return;
      // The panel grows to the left.
      d.last = clampWidth(d.startWidth + d.startX - e.clientX, min, max ?? Infinity);
      show(d.last);
    },
    onPointerUp: () => {
      const d = drag.current;
      drag.current = null;
      if (d && d.last !== d.startWidth) commit(d.last);
    },
    onPointerCancel: () => {
      // A drag the system took away stores nothing.
      if (!drag.current) return;
      drag.current = null;
      show(width);
    },
    onDoubleClick: () => commit(defaultWidth),
    onKeyDown: (e: KeyboardEvent<HTMLDivElement>) => {
      const next = panelKeyStep(e.key, e.shiftKey, width, max ?? width);
      if (next === null) return;
      e.preventDefault();
      commit(next);
    },
  };

  return { ref: setEl, width, max, expanded, overlay, toggleExpand, handleProps };
}
