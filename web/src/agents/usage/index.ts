// The usage report view, used under Account, Workspace settings and an agent's settings.
export { UsageView, type UsageViewProps } from "./UsageView";
export * from "./client";
