// The `chart` block: bars, lines and areas, pies and donuts, and columns.
import { useMemo, useRef } from "react";
import { useWidth } from "../../../ui";
import type { Block } from "../../types";
import { ChartFrame } from "./ChartFrame";
import { chartTable } from "./chartTables";
import {
  box,
  chartSummary,
  pieSlices,
  readChart,
  round,
  stackTotals,
  text,
  thinLabels,
  type ChartData,
} from "./layout";
import { abbreviate, axisRange, position, withUnit, type AxisRange } from "./numbers";
import { chartColor } from "./tones";

const ROW = 26;
const PLOT_HEIGHT = 160;
const TOP = 8;
const AXIS_LEFT = 40;
const LABEL_ROOM = 22;
const DEFAULT_WIDTH = 480;

/** Cuts a label to about what fits in `px`; the full text stays in the table and summary. */
function fit(label: string, px: number): string {
  const most = Math.max(3, Math.floor(px / 6.5));
  return label.length > most ? `${label.slice(0, most - 1)}…` : label;
}

function Legend({ data }: { data: ChartData }) {
  if (data.series.length < 2) return null;
  return (
    <ul className="pm-chart__legend">
      {data.series.map((s, i) => (
        <li key={i}>
          <span className="pm-chart__swatch" style={{ background: s.color }} />
          {s.name}
        </li>
      ))}
    </ul>
  );
}

function YGrid({ range, width, y }: { range: AxisRange; width: number; y: (v: number) => number }) {
  // With negative values the middle line is zero, so the baseline reads at a glance.
  const middle = range.min < 0 && range.max > 0 ? 0 : (range.min + range.max) / 2;
  const ticks = [range.min, middle, range.max];
  return (
    <g className="pm-chart__grid">
      {ticks.map((t, i) => (
        <g key={i}>
          <line x1={AXIS_LEFT} x2={width - 4} y1={round(y(t))} y2={round(y(t))} />
          <text x={AXIS_LEFT - 6} y={round(y(t))} textAnchor="end" dominantBaseline="middle">
            {abbreviate(t)}
          </text>
        </g>
      ))}
    </g>
  );
}

function Bars({ data, stacked, width }: { data: ChartData; stacked: boolean; width: number }) {
  const labelWidth = Math.min(width * 0.3, 120);
  const valueWidth = 48;
  const plotX = labelWidth + 8;
  const plotW = Math.max(20, width - plotX - valueWidth);
  const totals = stackTotals(data);
  const range = axisRange(stacked ? totals : data.series.flatMap((s) => s.values), data.y);
  const zero = position(Math.min(Math.max(0, range.min), range.max), range);
  const xAt = (p: number) => round(plotX + p * plotW);
  const n = Math.max(1, data.series.length);
  const barH = (ROW - 8) / n;
  return (
    <svg {...box(width, data.labels.length * ROW)}>
      {data.labels.map((label, i) => {
        let end = zero;
        const bars = data.series.map((s, j) => {
          const v = s.values[i] ?? null;
          let from: number;
          let to: number;
          if (stacked) {
            const before = data.series
              .slice(0, j)
              .reduce((a, t) => a + Math.max(0, t.values[i] ?? 0), 0);
            from = position(before, range);
            to = position(before + Math.max(0, v ?? 0), range);
          } else {
            from = zero;
            to = position(v, range);
          }
          end = Math.max(end, from, to);
          const y = stacked ? 4 : 4 + j * barH;
          return (
            <rect
              key={j}
              x={xAt(Math.min(from, to))}
              y={round(y)}
              width={round(Math.abs(to - from) * plotW)}
              height={round(stacked ? ROW - 8 : barH)}
              rx={2}
              style={{ fill: s.color }}
            >
              <title>{`${label}: ${withUnit(v, data.unit)}`}</title>
            </rect>
          );
        });
        const shownValue = stacked
          ? withUnit(totals[i], data.unit)
          : n === 1
            ? withUnit(data.series[0]?.values[i], data.unit)
            : null;
        return (
          <g key={i} transform={`translate(0 ${i * ROW})`}>
            <text
              x={labelWidth}
              y={ROW / 2}
              textAnchor="end"
              dominantBaseline="middle"
              className="pm-chart__label"
            >
              {fit(label, labelWidth)}
            </text>
            {bars}
            {shownValue && (
              <text
                x={xAt(end) + 4}
                y={ROW / 2}
                dominantBaseline="middle"
                className="pm-chart__value"
              >
                {shownValue}
              </text>
            )}
          </g>
        );
      })}
    </svg>
  );
}

function runs(points: ({ x: number; y: number } | null)[]) {
  const out: { x: number; y: number }[][] = [];
  let current: { x: number; y: number }[] = [];
  for (const p of points) {
    if (p) current.push(p);
    else if (current.length) {
      out.push(current);
      current = [];
    }
  }
  if (current.length) out.push(current);
  return out;
}

function Lines({ data, area, width }: { data: ChartData; area: boolean; width: number }) {
  const count = data.labels.length;
  const range = axisRange(
    data.series.flatMap((s) => s.values),
    data.y,
  );
  const plotW = Math.max(20, width - AXIS_LEFT - 12);
  const x = (i: number) =>
    round(count <= 1 ? AXIS_LEFT + plotW / 2 : AXIS_LEFT + (i * plotW) / (count - 1));
  const y = (v: number) => round(TOP + (1 - position(v, range)) * PLOT_HEIGHT);
  const base = y(Math.min(Math.max(0, range.min), range.max));
  const shown = thinLabels(count, plotW, 60);
  return (
    <svg {...box(width, TOP + PLOT_HEIGHT + LABEL_ROOM)}>
      <YGrid range={range} width={width} y={y} />
      {data.series.map((s, j) => {
        const points = s.values.map((v, i) => (v === null ? null : { x: x(i), y: y(v) }));
        const filled = area || j === 0;
        const last = [...points].reverse().find((p) => p !== null);
        return (
          <g key={j} style={{ color: s.color }}>
            {runs(points).map((run, k) => {
              const line = run.map((p, i) => `${i ? "L" : "M"}${p.x} ${p.y}`).join(" ");
              const first = run[0]!;
              const end = run[run.length - 1]!;
              return (
                <g key={k}>
                  {filled && (
                    <path
                      className="pm-chart__fill"
                      d={`${line} L${end.x} ${base} L${first.x} ${base} Z`}
                    />
                  )}
                  <path
                    className="pm-chart__line"
                    d={line}
                    strokeDasharray={!area && j > 0 ? "5 4" : undefined}
                  />
                </g>
              );
            })}
            {last && <circle className="pm-chart__dot" cx={last.x} cy={last.y} r={3.5} />}
          </g>
        );
      })}
      {shown.map((i) => (
        <text
          key={i}
          x={x(i)}
          y={TOP + PLOT_HEIGHT + 15}
          textAnchor="middle"
          className="pm-chart__label"
        >
          {fit(data.labels[i] ?? "", 60)}
        </text>
      ))}
    </svg>
  );
}

function Columns({ data, stacked, width }: { data: ChartData; stacked: boolean; width: number }) {
  const count = data.labels.length;
  const totals = stackTotals(data);
  const range = axisRange(stacked ? totals : data.series.flatMap((s) => s.values), data.y);
  const plotW = Math.max(20, width - AXIS_LEFT - 8);
  const y = (v: number) => TOP + (1 - position(v, range)) * PLOT_HEIGHT;
  const zero = y(Math.min(Math.max(0, range.min), range.max));
  const group = plotW / Math.max(1, count);
  const n = Math.max(1, data.series.length);
  const shown = thinLabels(count, plotW, 32, 12);
  return (
    <svg {...box(width, TOP + PLOT_HEIGHT + LABEL_ROOM)}>
      <YGrid range={range} width={width} y={(v) => round(y(v))} />
      {data.labels.map((label, i) => {
        const left = AXIS_LEFT + i * group;
        let below = 0;
        return (
          <g key={i}>
            {data.series.map((s, j) => {
              const v = s.values[i] ?? null;
              let top: number;
              let bottom: number;
              let x: number;
              let w: number;
              if (stacked) {
                const size = Math.max(0, v ?? 0);
                bottom = y(below);
                top = y(below + size);
                below += size;
                w = group * 0.6;
                x = left + group * 0.2;
              } else {
                const at = v === null ? zero : y(v);
                top = Math.min(at, zero);
                bottom = Math.max(at, zero);
                w = (group * 0.7) / n;
                x = left + group * 0.15 + j * w;
              }
              return (
                <rect
                  key={j}
                  x={round(x)}
                  y={round(top)}
                  width={round(Math.max(1, w - 1))}
                  height={round(Math.max(0, bottom - top))}
                  rx={2}
                  style={{ fill: s.color }}
                >
                  <title>{`${label}: ${withUnit(v, data.unit)}`}</title>
                </rect>
              );
            })}
          </g>
        );
      })}
      {shown.map((i) => (
        <text
          key={i}
          x={round(AXIS_LEFT + (i + 0.5) * group)}
          y={TOP + PLOT_HEIGHT + 15}
          textAnchor="middle"
          className="pm-chart__label"
        >
          {fit(data.labels[i] ?? "", Math.max(group, 40))}
        </text>
      ))}
    </svg>
  );
}

function arcPoint(fraction: number, r: number, c: number) {
  const angle = fraction * 2 * Math.PI - Math.PI / 2;
  return `${round(c + r * Math.cos(angle))} ${round(c + r * Math.sin(angle))}`;
}

function Pie({ data, donut }: { data: ChartData; donut: boolean }) {
  const size = 150;
  const c = size / 2;
  const r = 68;
  const inner = donut ? 42 : 0;
  const slices = pieSlices(data);
  const values = data.series[0]?.values ?? [];
  const total = values.reduce<number>((a, v) => a + Math.max(0, v ?? 0), 0);
  return (
    <div className="pm-chart__pie">
      <svg {...box(size, size)}>
        {slices.length === 0 && (
          <circle
            className="pm-chart__empty"
            cx={c}
            cy={c}
            r={(r + inner) / 2}
            strokeWidth={r - inner}
          />
        )}
        {slices.map((s, i) => {
          if (s.to - s.from <= 0) return null;
          if (s.to - s.from >= 0.9999) {
            return (
              <circle
                key={i}
                cx={c}
                cy={c}
                r={(r + inner) / 2}
                strokeWidth={r - inner}
                fill="none"
                style={{ stroke: s.color }}
              />
            );
          }
          const large = s.to - s.from > 0.5 ? 1 : 0;
          const d = donut
            ? `M${arcPoint(s.from, r, c)} A${r} ${r} 0 ${large} 1 ${arcPoint(s.to, r, c)} L${arcPoint(s.to, inner, c)} A${inner} ${inner} 0 ${large} 0 ${arcPoint(s.from, inner, c)} Z`
            : `M${c} ${c} L${arcPoint(s.from, r, c)} A${r} ${r} 0 ${large} 1 ${arcPoint(s.to, r, c)} Z`;
          return (
            <path key={i} d={d} style={{ fill: s.color }}>
              <title>{`${s.label}: ${withUnit(s.value, data.unit)}`}</title>
            </path>
          );
        })}
        {donut && data.unit !== "%" && (
          <text
            x={c}
            y={c}
            textAnchor="middle"
            dominantBaseline="middle"
            className="pm-chart__total"
          >
            {withUnit(total, data.unit)}
          </text>
        )}
      </svg>
      <ul className="pm-chart__legend pm-chart__legend--column">
        {data.labels.map((label, i) => (
          <li key={i}>
            <span className="pm-chart__swatch" style={{ background: chartColor(i) }} />
            {`${label} ${withUnit(values[i], data.unit)}`}
          </li>
        ))}
      </ul>
    </div>
  );
}

export function LabelChart({ block }: { block: Block }) {
  const ref = useRef<HTMLDivElement>(null);
  const width = Math.max(
    160,
    useWidth(ref, () => DEFAULT_WIDTH),
  );
  const data = useMemo(() => readChart(block), [block]);
  const table = useMemo(() => chartTable(block), [block]);
  const summary = text(block.summary) || chartSummary(data);
  const { kind } = data;
  let drawing;
  let look: string;
  if (kind === "bar" || kind === "stacked-bar") {
    look = kind;
    drawing = <Bars data={data} stacked={kind === "stacked-bar"} width={width} />;
  } else if (kind === "line" || kind === "area") {
    look = kind;
    drawing = <Lines data={data} area={kind === "area"} width={width} />;
  } else if (kind === "pie" || kind === "donut") {
    look = kind;
    drawing = <Pie data={data} donut={kind === "donut"} />;
  } else {
    const stacked = kind.startsWith("stacked");
    look = stacked ? "stacked-columns" : "columns";
    drawing = <Columns data={data} stacked={stacked} width={width} />;
  }
  const empty = data.labels.length === 0 || data.series.length === 0;
  return (
    <div ref={ref} className="pm-chart__measure">
      <ChartFrame kind={look} title={text(block.title)} summary={summary} table={table}>
        {empty ? (
          <p className="pm-chart__none">No data</p>
        ) : (
          <>
            {drawing}
            {look !== "pie" && look !== "donut" && <Legend data={data} />}
          </>
        )}
      </ChartFrame>
    </div>
  );
}
