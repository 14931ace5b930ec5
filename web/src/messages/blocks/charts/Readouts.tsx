// Blocks that read as figures: stats, progress meters, a gauge, a leaderboard, comparisons.
import { useMemo } from "react";
import type { Block } from "../../types";
import { ChartFrame } from "./ChartFrame";
import { chartTable } from "./chartTables";
import {
  box,
  comparisonChange,
  deltaJudgement,
  gaugeShape,
  list,
  progressMeters,
  record,
  round,
  sparkPoints,
  standings,
  text,
  unitOf,
} from "./layout";
import { NO_VALUE, shortValue, toNumber, withUnit } from "./numbers";
import { usePersonName } from "./TableBlock";
import { chartColor, knownTone } from "./tones";

/** A stat's value: numbers abbreviated with the unit, text as written. */
function statValue(value: unknown, unit: unknown): string {
  return toNumber(value) !== null ? withUnit(value, unit) : shortValue(value);
}

const ARROWS = { up: "▲", down: "▼" } as const;

export function StatBlock({ block }: { block: Block }) {
  const stats = list(block.stats).map(record);
  const read = stats.map((s, i) => {
    const delta = record(s.delta);
    const direction =
      delta.direction === "up" || delta.direction === "down" ? delta.direction : null;
    const hasDelta = s.delta !== undefined && s.delta !== null;
    const deltaValue = shortValue(delta.value);
    const tone = knownTone(s.tone);
    return {
      label: text(s.label),
      value: statValue(s.value, s.unit),
      delta: hasDelta ? `${direction ? `${ARROWS[direction]} ` : ""}${deltaValue}` : "",
      spoken: hasDelta ? `, ${direction ?? "changed"} ${deltaValue}` : "",
      judgement: deltaJudgement(s.delta),
      direction,
      trend: sparkPoints(s.trend),
      accent: tone ? chartColor(i, tone) : undefined,
      line: chartColor(i, s.tone),
    };
  });
  const summary = read
    .map((s) => {
      const verdict = s.spoken && s.judgement !== "same" ? ` (${s.judgement})` : "";
      return `${s.label}: ${s.value}${s.spoken}${verdict}`;
    })
    .join("; ");
  return (
    <ChartFrame kind="stat" title={text(block.title)} summary={summary}>
      <div className="pm-chart__stats">
        {read.map((s, i) => (
          <div
            key={i}
            className="pm-chart__stat"
            style={s.accent ? { borderInlineStartColor: s.accent } : undefined}
            data-toned={s.accent ? "true" : undefined}
          >
            <div className="pm-chart__stat-label">{s.label}</div>
            <div className="pm-chart__stat-value">{s.value}</div>
            {s.delta && (
              <div className="pm-chart__delta" data-judgement={s.judgement}>
                {s.delta}
              </div>
            )}
            {s.trend && (
              <svg width={110} height={26} className="pm-chart__spark" style={{ color: s.line }}>
                <polyline points={s.trend} />
              </svg>
            )}
          </div>
        ))}
      </div>
    </ChartFrame>
  );
}

export function ProgressBlock({ block }: { block: Block }) {
  const meters = progressMeters(block);
  const summary = meters.map((m) => `${m.label}: ${m.percent}`).join("; ");
  return (
    <ChartFrame kind="progress" title={text(block.title)} summary={summary}>
      <div className="pm-chart__rows">
        {meters.map((m, i) => (
          <div key={i} className="pm-chart__meter">
            <span className="pm-chart__row-label">{m.label}</span>
            <span className="pm-chart__track">
              <span style={{ width: `${round(m.fraction * 100)}%`, background: m.color }} />
            </span>
            <span className="pm-chart__row-value">{m.percent}</span>
          </div>
        ))}
      </div>
    </ChartFrame>
  );
}

function gaugeArc(from: number, to: number, r: number, cx: number, cy: number): string {
  const point = (t: number) =>
    `${round(cx - r * Math.cos(Math.PI * t))} ${round(cy - r * Math.sin(Math.PI * t))}`;
  return `M${point(from)} A${r} ${r} 0 0 1 ${point(to)}`;
}

export function GaugeBlock({ block }: { block: Block }) {
  const g = gaugeShape(block);
  const table = useMemo(() => chartTable(block), [block]);
  const value = g.value === null ? shortValue(block.value) : shortValue(g.value);
  const title = text(block.title) || g.label;
  const summary = `${g.label || "Value"}: ${value}, range ${g.min} to ${g.max}`;
  const w = 160;
  const r = 64;
  return (
    <ChartFrame kind="gauge" title={title} summary={summary} table={table}>
      <svg {...box(w, 96)}>
        <path className="pm-chart__gauge-track" d={gaugeArc(0, 1, r, w / 2, 80)} />
        {g.fraction > 0 && (
          <path
            className="pm-chart__gauge-arc"
            d={gaugeArc(0, g.fraction, r, w / 2, 80)}
            style={{ stroke: g.color }}
          />
        )}
        <text x={w / 2} y={74} textAnchor="middle" className="pm-chart__total">
          {value}
        </text>
        <text x={w / 2 - r} y={94} textAnchor="middle" className="pm-chart__label">
          {shortValue(g.min)}
        </text>
        <text x={w / 2 + r} y={94} textAnchor="middle" className="pm-chart__label">
          {shortValue(g.max)}
        </text>
      </svg>
      {g.label && title !== g.label && <div className="pm-chart__caption">{g.label}</div>}
    </ChartFrame>
  );
}

export function LeaderboardBlock({ block }: { block: Block }) {
  const nameOf = usePersonName();
  const unit = unitOf(block);
  const rows = standings(block).map((r) => ({
    ...r,
    name: r.person ? nameOf(r.person) : r.label,
    shown: withUnit(r.value, unit),
  }));
  const summary = rows.map((r) => `${r.rank}. ${r.name} ${r.shown}`).join("; ");
  return (
    <ChartFrame kind="leaderboard" title={text(block.title)} summary={summary}>
      <ol className="pm-chart__board">
        {rows.map((r) => (
          <li key={r.rank}>
            <span className="pm-chart__rank">{r.rank}</span>
            <span className="pm-chart__row-label">{r.name}</span>
            <span className="pm-chart__row-value">{r.shown}</span>
          </li>
        ))}
      </ol>
    </ChartFrame>
  );
}

export function ComparisonBlock({ block }: { block: Block }) {
  const items = list(block.items)
    .map(record)
    .map((item) => {
      return {
        label: text(item.label),
        before: withUnit(item.before, item.unit),
        after: withUnit(item.after, item.unit),
        change: comparisonChange(item),
      };
    });
  const summary = items
    .map(
      (i) =>
        `${i.label}: ${i.before} → ${i.after}${i.change.text === NO_VALUE ? "" : ` (${i.change.text})`}`,
    )
    .join("; ");
  return (
    <ChartFrame kind="comparison" title={text(block.title)} summary={summary}>
      <div className="pm-chart__rows">
        {items.map((i, n) => (
          <div key={n} className="pm-chart__compare">
            <span className="pm-chart__row-label">{i.label}</span>
            <span className="pm-chart__before">{i.before}</span>
            <span className="pm-chart__after">{`→ ${i.after}`}</span>
            <span className="pm-chart__delta" data-judgement={i.change.judgement}>
              {i.change.text}
            </span>
          </div>
        ))}
      </div>
    </ChartFrame>
  );
}
