// The detail's runs: filters, pages of 20, each run's row and what it shows when opened.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { RunCard } from "../../agents/lazy";
import { errorText } from "../../lib/api/errors";
import { longStamp, relativeTime } from "../../lib/dates";
import { MarkdownSurface, renderBody } from "../../lib/markdown";
import { useLiveWorkspace, useWorkspace } from "../../lib/live";
import { sendBus } from "../../shell/bus";
import { Button, Field, Select, useToast } from "../../ui";
import { payloadText } from "../payload";
import { runFigures, runPill } from "../status";
import {
  OUTCOME_FILTERS,
  TRIGGER_FILTERS,
  noRunsText,
  pendingRunMovedOn,
  runsQuery,
} from "../detail";
import {
  triggerLabel,
  type Automation,
  type RunRecord,
  type RunStatus,
  type Trigger,
} from "../types";
import { useClient } from "./useClient";
import { PillBadge } from "./parts";
import { appendRuns, olderThan } from "./runsPage";

export const RUN_RELOAD_MS = 400;

export interface DetailRunsProps {
  automation: Automation;
  /** The run to open (from the window event); opened by itself. */
  focusRunId: string | null;
  /** Reloads the automation after a run it showed has ended. */
  onRunEnded(): void;
}

export function DetailRuns({ automation, focusRunId, onRunEnded }: DetailRunsProps) {
  const client = useClient();
  const live = useLiveWorkspace();
  const toast = useToast();
  const [status, setStatus] = useState<RunStatus | "">("");
  const [trigger, setTrigger] = useState<Trigger | "">("");
  const [runs, setRuns] = useState<RunRecord[] | null>(null);
  const [more, setMore] = useState(false);
  const [openIds, setOpenIds] = useState<ReadonlySet<string>>(() => new Set());
  const asked = useRef(0);
  const id = automation.id;

  const load = useCallback(async () => {
    const seq = ++asked.current;
    try {
      const page = await client.runs(runsQuery(id, status, trigger));
      if (seq !== asked.current) return;
      setRuns(page.runs);
      setMore(page.more);
    } catch (e) {
      if (seq === asked.current) toast(errorText(e), { tone: "danger" });
    }
  }, [client, id, status, trigger, toast]);

  // Again when its last run or its pause changes.
  const lastKey = `${automation.lastRun?.id}:${automation.lastRun?.status}:${automation.paused}`;
  useEffect(() => {
    void load();
  }, [load, lastKey]);

  useEffect(() => {
    if (focusRunId) setOpenIds((s) => new Set([...s, focusRunId]));
  }, [focusRunId]);

  const older = async () => {
    const shown = runs ?? [];
    const seq = ++asked.current;
    try {
      const page = await client.runs(runsQuery(id, status, trigger, olderThan(shown)));
      if (seq !== asked.current) return;
      setRuns(appendRuns(shown, page.runs));
      setMore(page.more);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };

  // A shown pending run whose agent run ends reloads the runs and the automation.
  const watched = useMemo(
    () =>
      new Set((runs ?? []).filter((r) => r.status === "pending" && r.runId).map((r) => r.runId!)),
    [runs],
  );
  const ended = useRef(onRunEnded);
  ended.current = onRunEnded;
  useEffect(() => {
    if (watched.size === 0) return;
    let timer: unknown = null;
    const stop = live.onWorkspaceEvent((event) => {
      if (!pendingRunMovedOn(event, watched)) return;
      if (timer !== null) live.page.clearTimeout(timer);
      timer = live.page.setTimeout(() => {
        timer = null;
        void load();
        ended.current();
      }, RUN_RELOAD_MS);
    });
    return () => {
      stop();
      if (timer !== null) live.page.clearTimeout(timer);
    };
  }, [watched, live, load]);

  const toggle = (runId: string) =>
    setOpenIds((s) => {
      const next = new Set(s);
      if (!next.delete(runId)) next.add(runId);
      return next;
    });

  const filtered = !!status || !!trigger;
  return (
    <section className="pm-auto-section" aria-label="Runs">
      <h3 className="pm-auto-h">Runs</h3>
      <div className="pm-auto-runs__filters">
        <Field label="Outcome">
          <Select
            aria-label="Outcome"
            options={OUTCOME_FILTERS}
            value={status}
            onChange={(e) => setStatus(e.target.value as RunStatus | "")}
          />
        </Field>
        <Field label="Set off by">
          <Select
            aria-label="Set off by"
            options={TRIGGER_FILTERS}
            value={trigger}
            onChange={(e) => setTrigger(e.target.value as Trigger | "")}
          />
        </Field>
      </div>
      {runs && runs.length === 0 && <p className="pm-auto-hint">{noRunsText(filtered)}</p>}
      <ul className="pm-auto-runs">
        {(runs ?? []).map((run) => (
          <RunItem
            key={run.id}
            run={run}
            zone={automation.timeZone}
            open={openIds.has(run.id)}
            onToggle={() => toggle(run.id)}
          />
        ))}
      </ul>
      {more && (
        <Button variant="ghost" size="sm" onClick={() => void older()}>
          Older runs
        </Button>
      )}
    </section>
  );
}

function RunItem({
  run,
  zone,
  open,
  onToggle,
}: {
  run: RunRecord;
  zone: string;
  open: boolean;
  onToggle(): void;
}) {
  const ws = useWorkspace();
  const by =
    run.trigger !== "schedule" && run.trigger !== "webhook" && run.triggeredBy
      ? ws.displayName(run.triggeredBy)
      : null;
  return (
    <li className="pm-auto-run" data-open={open || undefined}>
      <button type="button" className="pm-auto-run__row" aria-expanded={open} onClick={onToggle}>
        <PillBadge pill={runPill(run)} />
        <span className="pm-auto-run__trigger">
          {triggerLabel(run.trigger)}
          {by && ` · ${by}`}
        </span>
        <time dateTime={run.createdAt} title={`${longStamp(run.createdAt)} (${zone})`}>
          {relativeTime(run.createdAt)}
        </time>
        <span className="pm-auto-run__figures">{runFigures(run)}</span>
      </button>
      {open && <RunBody run={run} />}
    </li>
  );
}

function RunBody({ run }: { run: RunRecord }) {
  const ws = useWorkspace();
  const agentRun = run.runId ? ws.state.runs.get(run.runId) : undefined;
  const html = useMemo(() => (run.output ? renderBody(run.output) : ""), [run.output]);
  const payload = payloadText(run.payload);
  return (
    <div className="pm-auto-run__body">
      {run.status === "pending" && agentRun && <RunCard run={agentRun} />}
      {run.status === "skipped" && run.skipReason && <p>Skipped: {run.skipReason}</p>}
      {run.error && <p className="pm-auto-run__error">{run.error}</p>}
      {html && <MarkdownSurface html={html} className="pm-auto-run__answer" />}
      {run.status === "completed" && !run.output && <p>It finished without an answer.</p>}
      {payload && (
        <div className="pm-auto-run__payload">
          <p>What set it off sent:</p>
          <pre className="pm-auto-text">{payload}</pre>
        </div>
      )}
      {run.replyMessageId && run.roomId && (
        <Button
          variant="link"
          size="sm"
          onClick={() =>
            sendBus("pellmora:jump", {
              roomId: run.roomId,
              messageId: run.replyMessageId,
              parentId: run.threadRootId,
            })
          }
        >
          Open its answer
        </Button>
      )}
      {run.trigger === "trial" && (
        <p className="pm-auto-hint">A trial: its answer is kept here only.</p>
      )}
      <p className="pm-auto-hint">Revision {run.revision}</p>
    </div>
  );
}
