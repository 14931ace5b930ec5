// The line a run leaves in its room: which automation, what set it off, its agent, how it went,
// the replies in its thread, and its live run card while it goes.
import { RunCard } from "../../agents/lazy";
import { longStamp, relativeTime } from "../../lib/dates";
import { formatRunDuration } from "../../lib/format";
import { useLive, useWorkspace, type Run } from "../../lib/live";
import type { MessageRecord } from "../../messages/types";
import { sendBus } from "../../shell/bus";
import { Button, Icon } from "../../ui";
import { triggerLabel } from "../types";

const GOING = new Set(["approval", "queued", "running"]);
const ENDED_BADLY = new Set(["failed", "cancelled", "declined"]);
const BY_PERSON = new Set(["manual", "trial", "replay"]);

const str = (v: unknown) => (typeof v === "string" && v ? v : null);

/** The agent run a marker set off: the newest whose trigger message it is. */
function useMarkerRun(messageId: string): Run | null {
  return useLive((s) => {
    let found: Run | null = null;
    for (const run of s.runs.values()) {
      if (run.triggerMessageId !== messageId) continue;
      if (!found || String(run.createdAt ?? "") >= String(found.createdAt ?? "")) found = run;
    }
    return found;
  });
}

function runSeconds(run: Run | null): number | null {
  const start = run?.startedAt ? Date.parse(run.startedAt) : NaN;
  const end = run?.finishedAt ? Date.parse(run.finishedAt) : NaN;
  return Number.isFinite(start) && Number.isFinite(end) ? Math.max(0, end - start) : null;
}

export function RunMarker({ message }: { message: MessageRecord }) {
  const ws = useWorkspace();
  const sys = message.system ?? {};
  const run = useMarkerRun(message.id);
  const trigger = str(sys.trigger) ?? "";
  const by =
    BY_PERSON.has(trigger) && str(sys.triggeredBy) ? ws.displayName(str(sys.triggeredBy)) : null;
  const agentId = str(sys.agentId) ?? run?.agentMemberId ?? null;
  const agent = agentId ? ws.member(agentId)?.displayName : null;
  const status = String(sys.status ?? "");
  const runStatus = String(run?.status ?? "");
  const going = GOING.has(runStatus);
  const badly = status === "failed" || ENDED_BADLY.has(runStatus);
  const ms = typeof sys.durationMs === "number" ? sys.durationMs : runSeconds(run);
  const took = status === "completed" && ms !== null ? ` · took ${formatRunDuration(ms)}` : "";
  const replies = message.parentId ? 0 : (message.replyCount ?? 0);
  const automationId = str(sys.automationId);

  return (
    <div className="pm-auto-marker">
      <p className="pm-auto-marker__line">
        <Icon name="zap" size={14} />
        <strong>{str(sys.name) ?? "An automation"}</strong> {triggerLabel(trigger)}
        {by && ` by ${by}`}
        {" · "}
        {agent || "its agent"}
        {" · "}
        <time dateTime={message.createdAt} title={longStamp(message.createdAt)}>
          {relativeTime(message.createdAt)}
        </time>
        {took}
        {going && " · working"}
      </p>
      {badly && (
        <p className="pm-auto-marker__reason">
          {str(sys.error) ?? str(run?.error) ?? "It didn't finish."}
        </p>
      )}
      <p className="pm-auto-marker__links">
        {replies > 0 && (
          <Button
            variant="link"
            size="sm"
            onClick={() =>
              sendBus("pellmora:jump", {
                roomId: message.roomId,
                messageId: message.id,
                parentId: message.id,
              })
            }
          >
            {replies} {replies === 1 ? "reply" : "replies"}
          </Button>
        )}
        {automationId && (
          <Button
            variant="link"
            size="sm"
            onClick={() =>
              sendBus("pellmora:open-automations", {
                automationId,
                runId: str(sys.runRecordId),
              })
            }
          >
            View run
          </Button>
        )}
      </p>
      {run && going && <RunCard run={run} />}
    </div>
  );
}
