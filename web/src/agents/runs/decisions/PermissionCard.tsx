// A permission request: the card for those who decide it, the waiting line for everyone else.
// Both count down to the moment nobody answering denies it.
import { useRef, useState } from "react";
import { firstName, useWorkspace, type PermissionRequest, type Run } from "../../../lib/live";
import { Button, Icon } from "../../../ui";
import { canAllowRule } from "../../permissionRules";
import type { RunPermission } from "../model";
import { useAction } from "../../useAction";
import { useSecondTick } from "../useSecondTick";
import {
  agentLabel,
  inputShown,
  secondsLeft,
  timeLeftText,
  waitingLineText,
  type PermissionDetails,
} from "./texts";
import "./decisions.css";

type Decision = "allow" | "allow_run" | "allow_always" | "deny";

/** "denied in 89 s", re-rendered each second while on screen and not yet run out. */
function Countdown({ expiresAt }: { expiresAt: string | null | undefined }) {
  const ref = useRef<HTMLSpanElement>(null);
  // The deadline that has run out: nothing changes after it, so the clock stops.
  const [ranOut, setRanOut] = useState<string | null | undefined>(undefined);
  const now = useSecondTick(ref, ranOut !== expiresAt);
  const left = secondsLeft(expiresAt, now);
  if ((left === 0 || left === null) && ranOut !== expiresAt) setRanOut(expiresAt);
  if (left === null) return null;
  return (
    <span ref={ref} className="pm-decision__countdown" title="Nobody answering denies it">
      denied in {timeLeftText(left)}
    </span>
  );
}

export interface PermissionCardProps {
  request: PermissionRequest;
}

export function PermissionCard({ request }: PermissionCardProps) {
  const p = request as PermissionRequest & PermissionDetails;
  const ws = useWorkspace();
  const { busy, run: send } = useAction();
  const [showAll, setShowAll] = useState(false);
  const agent = agentLabel(ws.member(p.agentMemberId));
  const rule = p.suggestedRule && canAllowRule(p.suggestedRule) ? p.suggestedRule : null;
  const input = inputShown(p.input ?? "", showAll);
  const summary = p.summary || p.tool || "a step";

  const decide = async (decision: Decision, done: string) => {
    if (busy) return;
    const body = decision === "allow_always" && rule ? { decision, rule } : { decision };
    await send(decision, () => ws.api.decidePermission(p.id, body), done);
  };

  return (
    <article
      className="pm-decision pm-decision--permission"
      aria-label={`${agent} asks to: ${summary}`}
    >
      <header className="pm-decision__head">
        <Icon name="hand" size={16} />
        <span className="pm-decision__title">
          {agent} asks to: {summary}
        </span>
        <Countdown expiresAt={p.expiresAt} />
      </header>
      {p.input ? (
        <div className="pm-decision__input">
          <pre>{input.text}</pre>
          {input.long && (
            <Button variant="link" size="sm" onClick={() => setShowAll((v) => !v)}>
              {showAll ? "Show less" : "Show all"}
            </Button>
          )}
        </div>
      ) : null}
      <div className="pm-decision__meta">
        {[p.tool, p.cwd ? `in ${p.cwd}` : "", p.where].filter(Boolean).join(" · ")}
      </div>
      <div className="pm-decision__actions">
        <Button
          variant="secondary"
          size="sm"
          disabled={!!busy}
          onClick={() => void decide("deny", "Denied")}
        >
          Deny
        </Button>
        {rule && (
          <Button
            variant="secondary"
            size="sm"
            disabled={!!busy}
            onClick={() => void decide("allow_always", `${agent} may now always ${rule}`)}
          >
            Always allow {rule}
          </Button>
        )}
        <Button
          variant="secondary"
          size="sm"
          disabled={!!busy}
          onClick={() => void decide("allow_run", "Allowed for the rest of this run")}
        >
          Allow for this run
        </Button>
        <Button
          variant="agent"
          size="sm"
          disabled={!!busy}
          onClick={() => void decide("allow", "Allowed")}
        >
          {busy === "allow" ? "Allowing…" : "Allow"}
        </Button>
      </div>
    </article>
  );
}

export interface PermissionWaitingLineProps {
  run: Run;
  request: RunPermission;
}

/** The line for a request someone else decides. */
export function PermissionWaitingLine({ run, request }: PermissionWaitingLineProps) {
  const ws = useWorkspace();
  const agent = agentLabel(ws.member(run.agentMemberId));
  const decider = request.deciderIds?.[0];
  const deciderName = decider && ws.member(decider) ? firstName(ws.displayName(decider)) : null;
  return (
    <div className="pm-decision-line">
      <Icon name="hand" size={14} />
      <span className="pm-decision-line__text">
        {waitingLineText(agent, deciderName, request.summary || "a step")}
      </span>
      <Countdown expiresAt={request.expiresAt} />
    </div>
  );
}
