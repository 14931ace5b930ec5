// The file detail panel, its tabs, and the Public links settings page.
export { FileDetailPanel, type FileDetailPanelProps } from "./FileDetailPanel";
export { FileTabs, type FileTab, type FileTabsProps } from "./FileTabs";
export { PublicLinksSettings } from "../links";
