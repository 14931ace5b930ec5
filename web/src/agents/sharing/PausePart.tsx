// Pausing the agent: requests wait until its owner resumes it; nothing is lost.
import { schedulePhrase, toDate } from "../../lib/dates";
import type { Member } from "../../lib/api/types";
import { useWorkspace } from "../../lib/live";
import { Toggle } from "../../ui";
import { agentRecord } from "../admin/types";
import { useAction } from "../useAction";
import { isolated } from "../../lib/bidi";

export function PausePart({ agent }: { agent: Member }) {
  const ws = useWorkspace();
  const { busy, run } = useAction();
  const pausedAt = toDate(agentRecord(agent).pausedAt);
  const name = agent.displayName;

  const pause = async (paused: boolean) => {
    const sent = await run(
      "pause",
      () => ws.api.pauseAgent(agent.id, { paused }).then(() => true),
      paused ? isolated`${name} is paused. Requests wait.` : isolated`${name} carries on`,
    );
    // The answer carries nothing: the page shows the new state until the server's own update.
    if (sent) {
      const now = ws.member(agent.id) ?? agent;
      ws.upsertMember({
        ...now,
        agent: { ...now.agent, pausedAt: paused ? new Date().toISOString() : null },
      });
    }
  };

  return (
    <section className="pm-sharing__group" aria-labelledby={`${agent.id}-pause`}>
      <h4 className="pm-sharing__title" id={`${agent.id}-pause`}>
        Pause
      </h4>
      <Toggle
        label={pausedAt ? "Paused" : "Pause it"}
        detail={
          pausedAt
            ? `Since ${schedulePhrase(pausedAt)}. New and queued requests wait; nothing is lost.`
            : "Requests wait until you resume it. Whatever is already running finishes."
        }
        checked={!!pausedAt}
        disabled={busy !== null}
        onChange={(paused) => void pause(paused)}
      />
    </section>
  );
}
