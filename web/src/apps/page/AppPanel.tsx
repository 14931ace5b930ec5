// The app beside the conversation: the side panel of the "app" kind, resizable, showing only
// the app.
import { useMemo } from "react";
import { APP_PANEL_WIDTH_KEY } from "../../lib/storageKeys";
import { useResizablePanel } from "../../shell/sidePanel";
import { PANEL_DEFAULTS } from "../../shell/sizing";
import type { SidePanelProps } from "../../shell/sidebarSlots";
import type { AppTarget } from "../types";
import { AppPage } from "./AppPage";

export interface AppPanelProps extends SidePanelProps {
  /** What the opener asked for (release, context); `id` is the app's id. */
  target?: AppTarget;
}

export function AppPanel({ id, onClose, target }: AppPanelProps) {
  const resize = useResizablePanel({
    storageKey: APP_PANEL_WIDTH_KEY,
    defaultWidth: PANEL_DEFAULTS.appPanel,
    label: "Resize app",
  });
  // One target per opening, so the page keeps its state across renders.
  const shown = useMemo(() => ({ ...target, appId: id, tab: "app" as const }), [target, id]);
  return (
    <aside
      ref={resize.ref}
      className="pm-apppanel"
      aria-label="App"
      data-overlay={resize.overlay ? "1" : undefined}
      style={{ width: resize.width }}
    >
      <div className="pm-sidepanel-handle" {...resize.handleProps} />
      <AppPage target={shown} place="panel" onBack={onClose} onClose={onClose} />
    </aside>
  );
}
