// The usage report view, used under Account, Workspace settings and an agent's settings.
import { useCallback, useMemo, useState } from "react";
import { featureError } from "../../lib/api/features";
import { firstName, shortStamp } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { desktop } from "../../desktop";
import { SectionHead } from "../../settings";
import { Button, DayPicker, Tabs, useToast, Isolate } from "../../ui";
import { BudgetsSection } from "./budgets";
import { PricesSection } from "./prices";
import { Breakdown, CostliestRuns } from "./Breakdown";
import { Daily } from "./Daily";
import { Figures, Notices } from "./Summary";
import { useUsageClient, type UsageQuery, type UsageScope } from "./client";
import { exportUsage } from "./export";
import { footText, unpricedNote, type NoticeNames, type RunNames } from "./phrases";
import {
  RANGE_TABS,
  isoDay,
  parseIsoDay,
  presetRange,
  rangeLength,
  type DayRange,
  type RangePreset,
} from "./range";
import { useUsageReport } from "./useUsageReport";
import "./usage.css";

export interface UsageViewProps {
  scope: UsageScope;
  agentId?: string | null;
  compact?: boolean;
  onOpenConversation?: (id: string) => void;
}

function LoadError({
  error,
  onRetry,
  inline,
}: {
  error: string;
  onRetry: () => void;
  inline?: boolean;
}) {
  return (
    <div className={`pm-usage-state${inline ? " pm-usage-state--inline" : ""}`} role="alert">
      <p>Couldn't load usage: {error}</p>
      <Button variant="secondary" size="sm" onClick={onRetry}>
        Try again
      </Button>
    </div>
  );
}

export function UsageView({ scope, agentId, compact = false, onOpenConversation }: UsageViewProps) {
  const ws = useWorkspace();
  const client = useUsageClient();
  const toast = useToast();
  const [preset, setPreset] = useState<RangePreset>(compact ? "month" : "30d");
  const [custom, setCustom] = useState<DayRange | null>(null);
  const [exporting, setExporting] = useState(false);

  const today = new Date();
  const todayKey = isoDay(today);
  const range = useMemo(
    () => presetRange(preset, parseIsoDay(todayKey)!, custom ?? undefined),
    [preset, custom, todayKey],
  );
  const query: UsageQuery = useMemo(
    () => ({ scope, agentId: scope === "agent" ? agentId : null, ...range }),
    [scope, agentId, range],
  );

  const workspace = ws.state.workspace;
  const describe = useCallback(
    (error: unknown) => featureError(error, workspace, "usage"),
    [workspace],
  );
  const { report, error, loading, reload } = useUsageReport(
    client,
    query,
    ws.onWorkspaceEvent,
    describe,
  );

  const { displayName, member, me } = ws;
  const noticeNames: NoticeNames = useMemo(
    () => ({ agent: (id) => displayName(id), person: (id) => firstName(displayName(id)) }),
    [displayName],
  );
  const runNames: RunNames = useMemo(
    () => ({
      viewerId: me?.id,
      firstName: (id) => {
        const m = member(id);
        return m && !m.removedAt ? firstName(m.displayName) : null;
      },
      stamp: (at) => shortStamp(at),
    }),
    [me?.id, member],
  );

  const choosePreset = (id: string) => {
    if (id === "custom" && !custom) setCustom(range);
    setPreset(id as RangePreset);
  };

  const dismiss = (id: string) => {
    client.dismissNotice(id).then(reload, (e: unknown) => toast(describe(e), { tone: "danger" }));
  };

  const runExport = () => {
    setExporting(true);
    void exportUsage(query, {
      client,
      openLink: desktop.openLink,
      inShell: desktop.inShell,
      saveText: desktop.saveText,
      toast: (message, options) => toast(message, options),
    }).finally(() => setExporting(false));
  };

  const isOwner = me?.role === "owner";
  const agentName = agentId ? displayName(agentId) : "it";

  return (
    <div className="pm-usage" data-scope={scope} data-compact={compact ? "" : undefined}>
      {scope === "workspace" && (
        <SectionHead
          title="Usage"
          sub="What every agent's runs used: time, tokens and cost, and the workspace's cap. Never what anyone asked."
        />
      )}
      {scope === "agent" && (
        <p className="pm-usage-intro">
          What <Isolate>{agentName}</Isolate>'s runs used, whoever asked: time, tokens and cost, and
          its budgets.
        </p>
      )}
      <div className="pm-usage-head">
        <Tabs aria-label="Range" tabs={RANGE_TABS} value={preset} onChange={choosePreset} />
        <Button
          variant="secondary"
          size="sm"
          icon="download"
          disabled={exporting || !report || report.totals.runs === 0}
          onClick={runExport}
        >
          {exporting ? "Exporting…" : "Export CSV"}
        </Button>
      </div>
      {preset === "custom" && (
        <div className="pm-usage-custom">
          <DayPicker
            label="From"
            placeholder="From"
            value={parseIsoDay(range.from)}
            max={parseIsoDay(range.to)}
            onChange={(d) => d && setCustom({ from: isoDay(d), to: range.to })}
          />
          <DayPicker
            label="To"
            placeholder="To"
            value={parseIsoDay(range.to)}
            min={parseIsoDay(range.from)}
            max={parseIsoDay(todayKey)}
            onChange={(d) => d && setCustom({ from: range.from, to: isoDay(d) })}
          />
        </div>
      )}
      {!report ? (
        error ? (
          <LoadError error={error} onRetry={reload} />
        ) : (
          <p className="pm-usage-state" role="status">
            Loading…
          </p>
        )
      ) : (
        <div className="pm-usage-report" data-stale={loading ? "" : undefined} aria-busy={loading}>
          {error && <LoadError error={error} onRetry={reload} inline />}
          <Notices notices={report.notices} names={noticeNames} onDismiss={dismiss} />
          <Figures totals={report.totals} previous={report.previous} days={rangeLength(range)} />
          <Daily days={report.days} totals={report.totals} />
          {report.totals.unpriced > 0 && (
            <p className="pm-usage-note">
              {unpricedNote(report.totals.unpriced, scope === "workspace" && isOwner)}
            </p>
          )}
          <Breakdown
            key={`${scope}-${compact}`}
            report={report}
            scope={scope}
            compact={compact}
            onOpenConversation={onOpenConversation}
          />
          {!compact && (
            <CostliestRuns
              runs={report.top}
              names={runNames}
              onOpenConversation={onOpenConversation}
            />
          )}
          {(scope !== "mine" || report.budgets.length > 0) && (
            <BudgetsSection
              scope={scope}
              agentId={scope === "agent" ? agentId : null}
              budgets={report.budgets}
              onChanged={reload}
            />
          )}
          {scope === "workspace" && isOwner && (
            <PricesSection unpriced={report.totals.unpriced} onChanged={reload} />
          )}
          <p className="pm-usage-foot">{footText(scope, report.timeZone)}</p>
        </div>
      )}
    </div>
  );
}
