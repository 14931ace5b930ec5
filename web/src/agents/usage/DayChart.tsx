// The each-day bar chart, drawn as SVG, with a keyboard focus and a tip per day.
import { useRef, useState, type CSSProperties, type KeyboardEvent } from "react";
import { useWidth } from "../../ui";
import {
  CHART,
  barPath,
  chartLayout,
  dayMetricTitle,
  dayTip,
  moveFocus,
  type DayMetric,
  type UsageDay,
} from "./chart";

export interface DayChartProps {
  days: readonly UsageDay[];
  metric: DayMetric;
}

export function DayChart({ days, metric }: DayChartProps) {
  const box = useRef<HTMLDivElement>(null);
  const width = useWidth<null>(box, () => null);
  const [focus, setFocus] = useState<number | null>(null);
  const [hover, setHover] = useState<number | null>(null);
  const layout = chartLayout(days, metric, width);
  const shown = hover ?? focus;
  const day = shown !== null ? days[shown] : undefined;
  const tip = day ? dayTip(day, metric) : null;
  const bottom = CHART.plotTop + CHART.plotHeight;

  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const next = moveFocus(e.key, focus, days.length);
    if (next === undefined) return;
    e.preventDefault();
    setHover(null);
    setFocus(next);
  };

  // The tip sits beside its day, on the side with more room, so it never hides the bar.
  const tipBar = shown !== null ? layout.bars[shown] : undefined;
  const tipStyle: CSSProperties | undefined = tipBar
    ? tipBar.slotX + tipBar.slotWidth / 2 < layout.width / 2
      ? { left: tipBar.slotX + tipBar.slotWidth + 4, top: CHART.plotTop }
      : { right: layout.width - tipBar.slotX + 4, top: CHART.plotTop }
    : undefined;

  return (
    <div
      ref={box}
      className="pm-usage-chart"
      tabIndex={0}
      role="group"
      aria-label={`${dayMetricTitle(metric)}. Arrow keys move through the days.`}
      onKeyDown={onKey}
      onFocus={(e) => {
        if (e.target === e.currentTarget && focus === null && days.length)
          setFocus(days.length - 1);
      }}
      onBlur={() => setFocus(null)}
      onMouseLeave={() => setHover(null)}
    >
      <svg
        width={layout.width}
        height={CHART.height}
        viewBox={`0 0 ${layout.width} ${CHART.height}`}
        aria-hidden="true"
        className="pm-usage-chart__svg"
      >
        {layout.grid.map((g) => (
          <g key={g.value} className="pm-usage-chart__grid">
            <line x1={CHART.axis} x2={layout.width} y1={g.y} y2={g.y} />
            <text x={CHART.axis - 6} y={g.y} dy="0.32em" textAnchor="end">
              {g.label}
            </text>
          </g>
        ))}
        {layout.bars.map((bar) => (
          <g key={bar.index} data-day={days[bar.index]?.day}>
            <rect
              className="pm-usage-chart__slot"
              x={bar.slotX}
              y={CHART.plotTop}
              width={bar.slotWidth}
              height={CHART.plotHeight}
              data-shown={shown === bar.index ? "" : undefined}
              onMouseEnter={() => setHover(bar.index)}
            />
            <path
              className="pm-usage-chart__bar"
              d={barPath(bar)}
              data-shown={shown === bar.index ? "" : undefined}
              pointerEvents="none"
            />
          </g>
        ))}
        {layout.peak && (
          <text
            className="pm-usage-chart__peak"
            x={
              layout.bars[layout.peak.index]!.slotX + layout.bars[layout.peak.index]!.slotWidth / 2
            }
            y={layout.bars[layout.peak.index]!.y - 5}
            textAnchor="middle"
          >
            {layout.peak.label}
          </text>
        )}
        {layout.labels.map((l) => (
          <text
            key={l.index}
            className="pm-usage-chart__day"
            x={l.x}
            y={bottom + 15}
            textAnchor={l.anchor}
          >
            {l.text}
          </text>
        ))}
      </svg>
      <div className="pm-usage-chart__tip" role="status" style={tip ? tipStyle : undefined}>
        {tip && (
          <>
            <strong>{tip.value}</strong>
            <span>{tip.date}</span>
            <span className="pm-usage-chart__facts">{tip.facts}</span>
          </>
        )}
      </div>
    </div>
  );
}
