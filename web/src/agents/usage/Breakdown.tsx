// Where the usage went: the breakdown by agent, person, place or model, and the costliest runs.
import { useState } from "react";
import { countOf } from "../../lib/dates";
import { formatCount, formatDuration, formatMoney } from "../../lib/format";
import { Tabs } from "../../ui";
import type { CostlyRun, UsageLine, UsageReport, UsageScope } from "./client";
import {
  breakdownTabs,
  breakdownTitle,
  costlyRunLine,
  costlyRunTokens,
  defaultBreakdown,
  lineShares,
  type BreakdownKind,
  type RunNames,
} from "./phrases";

function PlaceName({
  id,
  label,
  onOpen,
}: {
  id: string | null;
  label: string;
  onOpen?: (id: string) => void;
}) {
  if (!id || !onOpen) return <>{label}</>;
  return (
    <button type="button" className="pm-usage-link" onClick={() => onOpen(id)}>
      {label}
    </button>
  );
}

export interface BreakdownProps {
  report: UsageReport;
  scope: UsageScope;
  compact: boolean;
  onOpenConversation?: (id: string) => void;
}

export function Breakdown({ report, scope, compact, onOpenConversation }: BreakdownProps) {
  const tabs = breakdownTabs(scope, compact);
  const [kind, setKind] = useState<BreakdownKind>(() => defaultBreakdown(scope, compact));
  const lines: UsageLine[] = report[kind];
  const shares = lineShares(lines, !!report.totals.costUsd);
  return (
    <section className="pm-usage-section pm-usage-breakdown">
      <div className="pm-usage-section__head">
        <h3 className="pm-usage-section__title">{breakdownTitle(kind)}</h3>
        <Tabs
          aria-label="Break down by"
          tabs={tabs}
          value={kind}
          onChange={(id) => setKind(id as BreakdownKind)}
        />
      </div>
      {lines.length === 0 ? (
        <p className="pm-usage-empty">Nothing in this range.</p>
      ) : (
        <table className="pm-usage-table">
          <thead>
            <tr>
              <th scope="col">Name</th>
              <th scope="col">Runs</th>
              <th scope="col">Time</th>
              <th scope="col">Tokens</th>
              <th scope="col">Cost</th>
            </tr>
          </thead>
          <tbody>
            {lines.map((line, i) => (
              <tr key={line.id ?? `${line.label}-${i}`}>
                <th scope="row" className="pm-usage-name" data-faint={line.id ? undefined : ""}>
                  <span className="pm-usage-name__text">
                    {kind === "places" ? (
                      <PlaceName id={line.id} label={line.label} onOpen={onOpenConversation} />
                    ) : (
                      line.label
                    )}
                    {line.removed && <span className="pm-usage-tag">removed</span>}
                  </span>
                  <span className="pm-usage-name__bar" style={{ width: `${shares[i]}%` }} />
                </th>
                <td>{formatCount(line.runs)}</td>
                <td>{formatDuration(line.seconds)}</td>
                <td>{formatCount(line.inputTokens + line.outputTokens)}</td>
                <td>
                  {formatMoney(line.costUsd)}
                  {line.unpriced > 0 && (
                    <span
                      className="pm-usage-unpriced"
                      title={`${countOf(line.unpriced, "run")} without a cost`}
                    >
                      +?
                    </span>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

export interface CostliestRunsProps {
  runs: readonly CostlyRun[];
  names: RunNames;
  onOpenConversation?: (id: string) => void;
}

export function CostliestRuns({ runs, names, onOpenConversation }: CostliestRunsProps) {
  return (
    <section className="pm-usage-section pm-usage-top">
      <div className="pm-usage-section__head">
        <h3 className="pm-usage-section__title">Runs that cost the most</h3>
      </div>
      {runs.length === 0 ? (
        <p className="pm-usage-empty">No runs in this range.</p>
      ) : (
        <ol className="pm-usage-top__list">
          {runs.map((run) => (
            <li key={run.runId} className="pm-usage-top__run">
              <div className="pm-usage-top__main">
                <span className="pm-usage-top__title">
                  {run.agentLabel} ·{" "}
                  <PlaceName id={run.roomId} label={run.place} onOpen={onOpenConversation} />
                </span>
                <span className="pm-usage-top__line">{costlyRunLine(run, names)}</span>
              </div>
              <div className="pm-usage-top__cost">
                <span className="pm-usage-top__money">
                  {run.costUsd == null ? "No cost" : formatMoney(run.costUsd)}
                </span>
                <span className="pm-usage-top__tokens">{costlyRunTokens(run)}</span>
              </div>
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}
