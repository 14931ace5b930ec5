// "… each day": the metric tabs, the chart or the table of days.
import { useState } from "react";
import { shortMonth, shortWeekday } from "../../lib/dates";
import { formatDuration, formatMoney } from "../../lib/format";
import { Tabs } from "../../ui";
import { DayChart } from "./DayChart";
import { METRIC_TABS, dayMetricTitle, shownMetric, type DayMetric, type UsageDay } from "./chart";
import type { UsageTotals } from "./client";
import { parseIsoDay } from "./range";

export interface DailyProps {
  days: readonly UsageDay[];
  totals: UsageTotals;
}

const VIEW_TABS = [
  { id: "chart", label: "Chart" },
  { id: "table", label: "Table" },
];

function tableDay(day: string): string {
  const d = parseIsoDay(day);
  return d ? `${shortWeekday(d)} ${d.getDate()} ${shortMonth(d)}` : day;
}

export function Daily({ days, totals }: DailyProps) {
  const [metric, setMetric] = useState<DayMetric>("cost");
  const [view, setView] = useState<"chart" | "table">("chart");
  const shown = shownMetric(metric, totals);
  return (
    <section className="pm-usage-section pm-usage-daily">
      <div className="pm-usage-section__head">
        <h3 className="pm-usage-section__title">{dayMetricTitle(shown)}</h3>
        <Tabs
          aria-label="What each day shows"
          tabs={METRIC_TABS}
          value={metric}
          onChange={(id) => setMetric(id as DayMetric)}
        />
        <Tabs
          aria-label="Chart or table"
          className="pm-usage-daily__view"
          tabs={VIEW_TABS}
          value={view}
          onChange={(id) => setView(id as "chart" | "table")}
        />
      </div>
      {view === "chart" ? (
        <DayChart days={days} metric={shown} />
      ) : (
        <table className="pm-usage-table">
          <thead>
            <tr>
              <th scope="col">Day</th>
              <th scope="col">Runs</th>
              <th scope="col">Time</th>
              <th scope="col">Cost</th>
            </tr>
          </thead>
          <tbody>
            {[...days].reverse().map((d) => (
              <tr key={d.day} data-empty={d.runs === 0 ? "" : undefined}>
                <th scope="row">{tableDay(d.day)}</th>
                <td>{d.runs}</td>
                <td>{formatDuration(d.seconds)}</td>
                <td>{formatMoney(d.costUsd)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
