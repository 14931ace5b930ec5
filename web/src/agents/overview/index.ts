// An agent's Overview section.
export { OverviewSection, type OverviewSectionProps } from "./OverviewSection";
