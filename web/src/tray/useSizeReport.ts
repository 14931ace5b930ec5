// The panel window is exactly as tall as the panel: the page reports the panel's height
// whenever it changes, and afresh when the text size changes.
import { useEffect, useSyncExternalStore, type RefObject } from "react";
import { readAppearance } from "../lib/appearance";
import type { TrayHost } from "./host";

/** The transparent margin above and below the panel that holds its shadow. */
export const PANEL_MARGIN = 24;

/** The window height for a panel of that rendered height. */
export function windowHeight(panelHeight: number): number {
  return Math.ceil(panelHeight + PANEL_MARGIN);
}

const APPEARANCE_EVENT = "pellmora:appearance";

function subscribeAppearance(onChange: () => void): () => void {
  window.addEventListener(APPEARANCE_EVENT, onChange);
  return () => window.removeEventListener(APPEARANCE_EVENT, onChange);
}

function textScale(): number {
  return readAppearance().textScale;
}

/** The stored text scale, read again whenever the appearance code signals a change. */
export function useTextScale(): number {
  return useSyncExternalStore(subscribeAppearance, textScale, () => 1);
}

export function useSizeReport(host: TrayHost, panel: RefObject<HTMLElement | null>): void {
  const scale = useTextScale();
  useEffect(() => {
    const el = panel.current;
    if (!host.inShell || !el || typeof ResizeObserver === "undefined") return;
    // The observer reports once when it starts, so a new watch gives a fresh report.
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      const height = entry?.borderBoxSize?.[0]?.blockSize ?? el.getBoundingClientRect().height;
      host.invoke("tray_size_panel", { height: windowHeight(height) }).catch(() => {});
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [host, panel, scale]);
}
