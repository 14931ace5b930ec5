// The app beside the conversation: the side panel of the "app" kind, resizable, showing only
// the app.
import { useState } from "react";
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

function panelTarget(id: string, target: AppTarget | undefined): AppTarget {
  return { ...target, appId: id, tab: "app" };
}

/** What the opener asked for, as text to compare; the context is compared as it is. */
export function targetKey(id: string, target: AppTarget | undefined): string {
  return JSON.stringify([id, { ...target, context: undefined }]);
}

export function AppPanel({ id, onClose, target }: AppPanelProps) {
  const resize = useResizablePanel({
    storageKey: APP_PANEL_WIDTH_KEY,
    defaultWidth: PANEL_DEFAULTS.appPanel,
    label: "Resize app",
  });
  // The shell hands a fresh target object each render: the page starts afresh only when what
  // it asks for changes.
  const key = targetKey(id, target);
  const [opened, setOpened] = useState({ key, target: panelTarget(id, target) });
  if (opened.key !== key || opened.target.context !== target?.context) {
    setOpened({ key, target: panelTarget(id, target) });
  }
  const shown = opened.target;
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
