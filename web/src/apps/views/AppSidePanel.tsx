// The app beside the conversation, from what the layout was asked for.
import { AppPanel } from "../page/AppPanel";
import { parseAppTarget } from "../targetParse";
import type { AppSidePanelProps } from "../../shell/sidebarSlots";
import { useMemo } from "react";

export function AppSidePanel({ id, onClose, target }: AppSidePanelProps) {
  const parsed = useMemo(() => parseAppTarget({ ...target, appId: id }), [target, id]);
  return <AppPanel id={id} onClose={onClose} target={parsed} />;
}
