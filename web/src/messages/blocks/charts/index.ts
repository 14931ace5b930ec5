export { ChartBlock, TableBlock, CHART_TYPES } from "./ChartBlock";
