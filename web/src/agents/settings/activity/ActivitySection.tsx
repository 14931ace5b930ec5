// An agent's Activity: its run figures, recent runs and, for an ordinary agent, the
// check-backs it scheduled.
import { useId } from "react";
import { firstName, useWorkspace } from "../../../lib/live";
import { sendBus } from "../../../shell/bus";
import { Button, Icon, Spinner, Isolate } from "../../../ui";
import { agentRecord, type Followup, type RecentRun } from "../../admin/types";
import { guidelinesClient } from "../../clients/guidelines";
import { useAction } from "../../useAction";
import type { AgentSectionViewProps } from "../sections";
import {
  figures,
  followupLine,
  runLength,
  runLine,
  runMark,
  runTone,
  runWhere,
  splitFollowups,
} from "./phrases";
import { useAgentActivity } from "./store";
import "../../admin/admin.css";
import "./activity.css";

function Figure({ title, value }: { title: string; value: string }) {
  const id = useId();
  return (
    <div className="pm-agent-activity__figure" role="group" aria-labelledby={id}>
      <span className="pm-agent-activity__value">{value}</span>
      <span className="pm-agent-activity__label" id={id}>
        {title}
      </span>
    </div>
  );
}

export function ActivitySection({ agentId, onOpenConversation }: AgentSectionViewProps) {
  const ws = useWorkspace();
  const agent = ws.member(agentId);
  const record = agent ? agentRecord(agent) : null;
  const features = ws.capabilities.features ?? [];
  const checkBacks = !!record && !record.job && features.includes("guidelines");
  const { stats, followups, store } = useAgentActivity(agentId, {
    followups: checkBacks,
    opening: true,
  });
  const { busy, run } = useAction();
  if (!agent) return null;

  const name = agent.displayName;
  const viewerId = ws.me?.id;
  const nameOf = (id: string) => firstName(ws.member(id)?.displayName);
  const shown = figures(stats);

  const open = (f: Followup) => {
    if (!f.roomId) return;
    if (onOpenConversation) onOpenConversation(f.roomId);
    else sendBus("pellmora:open-conversation", { id: f.roomId });
    if (f.threadRootId) {
      sendBus("pellmora:jump", {
        roomId: f.roomId,
        messageId: f.threadRootId,
        parentId: f.threadRootId,
      });
    }
  };
  const cancel = async (f: Followup) => {
    const done = await run(
      `cancel:${f.id}`,
      () => guidelinesClient(ws.api).cancelFollowup(f.id),
      "Check-back cancelled",
    );
    if (done === undefined) return;
    store.updateFollowups(agentId, (list) =>
      list.map((x) => (x.id === f.id ? { ...x, status: "cancelled", canCancel: false } : x)),
    );
  };

  const followupRow = (f: Followup) => (
    <li key={f.id} className="pm-agent-activity__item" data-status={f.status}>
      <div className="pm-agent-activity__text">
        <span className="pm-agent-activity__note">
          {f.note || "In a conversation you're not in"}
        </span>
        <span className="pm-agent-activity__line">
          {followupLine(f, { viewerId, firstName: nameOf })}
        </span>
      </div>
      <div className="pm-agent-activity__actions">
        {f.roomId && (
          <Button size="sm" variant="ghost" onClick={() => open(f)}>
            Open
          </Button>
        )}
        {f.canCancel && f.status === "pending" && (
          <Button
            size="sm"
            variant="secondary"
            disabled={busy === `cancel:${f.id}`}
            onClick={() => void cancel(f)}
          >
            Cancel
          </Button>
        )}
      </div>
    </li>
  );

  const runRow = (r: RecentRun) => (
    <li key={r.runId} className="pm-agent-activity__item" data-status={r.status}>
      <span className="pm-agent-activity__mark" data-tone={runTone(r.status)}>
        {runMark(r.status)}
      </span>
      <div className="pm-agent-activity__text">
        <span className="pm-agent-activity__note">{r.text?.trim() || "(no text)"}</span>
        <span className="pm-agent-activity__line">
          {runLine(r, {
            viewerId,
            firstName: nameOf,
            where: runWhere(
              r.roomId ? ws.state.conversations.get(r.roomId) : undefined,
              ws.conversationTitle,
            ),
          })}
        </span>
      </div>
      <span className="pm-agent-activity__length">{runLength(r)}</span>
    </li>
  );

  const split = followups ? splitFollowups(followups) : null;
  return (
    <div className="pm-agent-activity">
      <header className="pm-admin-head">
        <h3 className="pm-admin-title">Activity</h3>
        <p className="pm-admin-lead">
          Its runs, whoever asked. Each one is in the thread or chat it answered.
        </p>
      </header>
      <div className="pm-agent-activity__figures">
        <Figure title="runs this week" value={shown.runs} />
        <Figure title="average run" value={shown.average} />
        <Figure title="finished without errors" value={shown.success} />
      </div>

      <section className="pm-agent-activity__part" aria-label="Recent runs">
        <h4 className="pm-agent-activity__subtitle">Recent runs</h4>
        {stats && stats.recent.length > 0 ? (
          <ul className="pm-admin-list">{stats.recent.map(runRow)}</ul>
        ) : (
          <p className="pm-admin-waiting">
            No runs yet. Mention @{agent.handle} in a room, or ask it in a private chat.
          </p>
        )}
      </section>

      {checkBacks && (
        <section className="pm-agent-activity__part" aria-label="Check-backs">
          <h4 className="pm-agent-activity__subtitle">Check-backs</h4>
          <p className="pm-admin-lead">
            When <Isolate>{name}</Isolate> says it'll check back, it schedules it and is woken in
            the same thread then. Whoever it's working for, or anyone who manages it, can cancel one
            that's waiting.
          </p>
          {!split ? (
            <p className="pm-admin-waiting" role="status">
              <Spinner size={14} /> Loading check-backs…
            </p>
          ) : split.open.length + split.past.length === 0 ? (
            <p className="pm-admin-waiting">Nothing scheduled.</p>
          ) : (
            <>
              {split.open.length > 0 && (
                <ul className="pm-admin-list">{split.open.map(followupRow)}</ul>
              )}
              {split.past.length > 0 && (
                <>
                  <h5 className="pm-agent-activity__group">
                    <Icon name="history" size={14} /> Last 7 days
                  </h5>
                  <ul className="pm-admin-list">{split.past.map(followupRow)}</ul>
                </>
              )}
            </>
          )}
        </section>
      )}
    </div>
  );
}
