// Blocks laid out over days or stages: the heatmap, the funnel and the timeline.
import { useMemo } from "react";
import type { Block } from "../../types";
import { ChartFrame } from "./ChartFrame";
import { chartTable, dayText } from "./chartTables";
import { funnelStages, heatmap, heatmapSummary, round, text, timeline } from "./layout";
import { abbreviate } from "./numbers";

const CELL = 11;
const GAP = 3;

export function HeatmapBlock({ block }: { block: Block }) {
  const map = useMemo(() => heatmap(block), [block]);
  const table = useMemo(() => chartTable(block), [block]);
  const label = text(block.label) || "Activity";
  const step = CELL + GAP;
  return (
    <ChartFrame
      kind="heatmap"
      title={text(block.title) || label}
      summary={heatmapSummary(label, map)}
      table={map.days ? table : null}
    >
      {map.days === 0 ? (
        <p className="pm-chart__none">No data</p>
      ) : (
        <div className="pm-chart__scroll">
          <svg
            width={map.weeks.length * step - GAP}
            height={7 * step - GAP}
            className="pm-chart__svg"
          >
            {map.weeks.map((week, w) =>
              week.map((cell, d) =>
                cell ? (
                  <rect
                    key={`${w}-${d}`}
                    className="pm-chart__heat"
                    data-shade={cell.shade}
                    x={w * step}
                    y={d * step}
                    width={CELL}
                    height={CELL}
                    rx={2}
                  >
                    <title>{`${dayText(cell.date)}: ${cell.value === null ? "no data" : abbreviate(cell.value)}`}</title>
                  </rect>
                ) : null,
              ),
            )}
          </svg>
        </div>
      )}
    </ChartFrame>
  );
}

export function FunnelBlock({ block }: { block: Block }) {
  const stages = funnelStages(block);
  const table = useMemo(() => chartTable(block), [block]);
  const summary = stages.map((s) => `${s.label} ${abbreviate(s.value)}${s.step}`).join("; ");
  return (
    <ChartFrame
      kind="funnel"
      title={text(block.title)}
      summary={summary}
      table={stages.length ? table : null}
    >
      <div className="pm-chart__rows">
        {stages.map((s, i) => (
          <div key={i} className="pm-chart__stage">
            <span className="pm-chart__row-label">{s.label}</span>
            <span className="pm-chart__track pm-chart__track--centred">
              <span style={{ width: `${round(s.width * 100)}%` }} />
            </span>
            <span className="pm-chart__row-value">{`${abbreviate(s.value)}${s.step}`}</span>
          </div>
        ))}
      </div>
    </ChartFrame>
  );
}

export function TimelineBlock({ block }: { block: Block }) {
  const t = useMemo(() => timeline(block), [block]);
  const table = useMemo(() => chartTable(block), [block]);
  const title = text(block.title);
  if (!t) {
    return (
      <ChartFrame kind="timeline" title={title} summary="Timeline with no dates.">
        <p className="pm-chart__none">No data</p>
      </ChartFrame>
    );
  }
  const summary = t.bars
    .map((b) => `${b.label}: ${dayText(b.start)} to ${dayText(b.end)}${b.done ? ", done" : ""}`)
    .join("; ");
  return (
    <ChartFrame kind="timeline" title={title} summary={summary} table={table}>
      <div className="pm-chart__rows">
        {t.bars.map((b, i) => (
          <div key={i} className="pm-chart__span" data-done={b.done ? "true" : undefined}>
            <span className="pm-chart__row-label">{b.label}</span>
            <span className="pm-chart__lane">
              <span
                style={{
                  left: `${round(b.left * 100)}%`,
                  width: `${round(b.width * 100)}%`,
                  background: b.color,
                }}
              />
            </span>
          </div>
        ))}
        <div className="pm-chart__axis">
          <span />
          <span className="pm-chart__dates">
            <span>{dayText(t.start)}</span>
            <span>{dayText(t.middle)}</span>
            <span>{dayText(t.end)}</span>
          </span>
        </div>
      </div>
    </ChartFrame>
  );
}
