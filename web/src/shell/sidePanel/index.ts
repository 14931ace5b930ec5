// The layout's side panel: its place, which one shows, and the one resize hook they share.
export { SidePanelColumn, type SidePanelColumnProps } from "./SidePanelColumn";
export { SIDE_PANEL_ORDER, panelPriority, type SidePanelKind } from "./priority";
export {
  useResizablePanel,
  type ResizablePanel,
  type ResizablePanelOptions,
} from "./useResizablePanel";
export { useSidePanelPlace, type SidePanelPlace } from "./place";
export { readPanelWidth, panelMaxWidth, clampWidth } from "./width";
export { escapeTakenAbove } from "./escape";
