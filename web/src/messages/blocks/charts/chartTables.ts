// What "Show as table" shows for each chart that has one.
import { defaultLocale, formatWith } from "../../../lib/dates";
import type { Block } from "../../types";
import { funnelStages, gaugeShape, heatmap, readChart, text, timeline } from "./layout";
import { plainValue } from "./numbers";
import { column, type TableData, type TableRow } from "./table";

export function dayText(d: Date, locale = defaultLocale()): string {
  return formatWith(d, locale, { month: "short", day: "numeric", year: "numeric" });
}

function table(columns: TableData["columns"], rows: TableRow[]): TableData {
  return { columns, rows, caption: "", sortable: false };
}

export function chartTable(block: Block, locale = defaultLocale()): TableData | null {
  switch (block.type) {
    case "chart": {
      const data = readChart(block);
      const pie = data.kind === "pie" || data.kind === "donut";
      const series = pie ? data.series.slice(0, 1) : data.series;
      if (series.length === 0) return null;
      const unit = data.unit ? ` (${data.unit.trim()})` : "";
      return table(
        [
          column("label", ""),
          ...series.map((s, i) => column(`s${i}`, `${s.name}${unit}`, "number")),
        ],
        data.labels.map((label, row) => {
          const cells: TableRow = { label };
          series.forEach((s, i) => (cells[`s${i}`] = s.values[row]));
          return cells;
        }),
      );
    }
    case "gauge": {
      const g = gaugeShape(block);
      return table(
        [column("name", ""), column("value", "", "text", "right")],
        [
          { name: g.label || "Value", value: g.value ?? plainValue(block.value) },
          { name: "Range", value: `${g.min} to ${g.max}` },
        ],
      );
    }
    case "heatmap": {
      const days = heatmap(block)
        .weeks.flat()
        .filter((c) => c !== null && c.value !== null);
      return table(
        [column("date", "Date"), column("value", text(block.label) || "Value", "number")],
        days.map((c) => ({ date: dayText(c!.date, locale), value: c!.value })),
      );
    }
    case "funnel": {
      const stages = funnelStages(block);
      return table(
        [
          column("label", "Stage"),
          column("value", "Value", "number"),
          column("step", "Of the stage before", "text", "right"),
        ],
        stages.map((s) => ({ label: s.label, value: s.value, step: s.step.replace(" · ", "") })),
      );
    }
    case "timeline": {
      const t = timeline(block);
      if (!t) return null;
      return table(
        [column("label", "Item"), column("start", "Start"), column("end", "End")],
        t.bars.map((b) => ({
          label: b.label,
          start: dayText(b.start, locale),
          end: dayText(b.end, locale),
        })),
      );
    }
    default:
      return null;
  }
}
