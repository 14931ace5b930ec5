import type { Block } from "../../types";
import { LabelChart } from "./LabelCharts";
import {
  ComparisonBlock,
  GaugeBlock,
  LeaderboardBlock,
  ProgressBlock,
  StatBlock,
} from "./Readouts";
import { FunnelBlock, HeatmapBlock, TimelineBlock } from "./Spans";

export { TableBlock } from "./TableBlock";

/** Block types drawn as charts. */
export const CHART_TYPES = [
  "stat",
  "chart",
  "progress",
  "gauge",
  "heatmap",
  "leaderboard",
  "funnel",
  "timeline",
  "comparison",
] as const;

/** One chart block, drawn by its type; other types draw nothing. */
export function ChartBlock({ block }: { block: Block }) {
  switch (block.type) {
    case "chart":
      return <LabelChart block={block} />;
    case "stat":
      return <StatBlock block={block} />;
    case "progress":
      return <ProgressBlock block={block} />;
    case "gauge":
      return <GaugeBlock block={block} />;
    case "heatmap":
      return <HeatmapBlock block={block} />;
    case "leaderboard":
      return <LeaderboardBlock block={block} />;
    case "funnel":
      return <FunnelBlock block={block} />;
    case "timeline":
      return <TimelineBlock block={block} />;
    case "comparison":
      return <ComparisonBlock block={block} />;
    default:
      return null;
  }
}
