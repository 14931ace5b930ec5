// The card of a queued, waiting or running run: its status line or phase, the unfolded
// details, the decisions it waits on, and the session line.
import { useId, useRef, useState } from "react";
import { Avatar, Button, Icon, Spinner, Isolate } from "../../ui";
import { elapsed, localeTime } from "../../lib/dates";
import { LiveCardDetails } from "./LiveCardDetails";
import { runPhase } from "./phrases";
import { SessionLine } from "./SessionLine";
import {
  LIVE_STATES,
  inPhaseDisplay,
  runElapsed,
  statusIcon,
  statusLine,
  unfolding,
  type DisplayState,
  type RunFields,
} from "./model";
import { sessionTarget } from "./session";
import { useAction } from "../useAction";
import type { RunCardViewProps } from "./RunCardView";
import { useSecondTick } from "./useSecondTick";
import { isolated } from "../../lib/bidi";

export interface LiveCardProps extends RunCardViewProps {
  name: string;
  fields: RunFields;
  state: DisplayState;
}

export function LiveCard(props: LiveCardProps) {
  const { run, agent, fields, state, name, actions } = props;
  const ref = useRef<HTMLDivElement>(null);
  const now = useSecondTick(ref, LIVE_STATES.has(state));
  const [open, setOpen] = useState(!!props.unfolded);
  const { busy, run: send } = useAction();
  const detailsId = useId();

  const phaseShown = inPhaseDisplay(fields);
  const phase = phaseShown ? runPhase(fields.activity) : null;
  const hasSession = props.ownsAgent && !!sessionTarget(run);
  const fold = unfolding(fields, hasSession);
  const unfolded = fold.can && open;
  const decides = props.decides ?? (() => false);

  const doing = phase
    ? `${phase.doing}${phase.phase === "writing" ? "…" : ""}`
    : statusLine(fields, {
        computer: props.computer?.name ?? null,
        decides,
        firstName: props.firstName,
        time: (at) => localeTime(new Date(at)),
      });
  const waits = state === "queued" || state === "waiting";
  const icon = statusIcon(fields);

  const summary = (
    <>
      <span className="pm-run__doing">
        {name} {doing}
      </span>
      {waits && !unfolded && typeof run.createdAt === "string" && (
        <span className="pm-run__since"> · {elapsed(run.createdAt, new Date(now))}</span>
      )}
    </>
  );

  return (
    <div ref={ref} className="pm-run" data-state={state} data-phase={phase?.phase}>
      <div className="pm-run__head">
        <span className="pm-run__icon" aria-hidden={phase ? undefined : true}>
          {phase && agent ? (
            <Avatar
              kind="agent"
              size={26}
              working
              name={agent.name}
              handle={agent.handle}
              photo={agent.photo}
              memberId={agent.id}
            />
          ) : icon === "spinner" ? (
            <Spinner />
          ) : (
            <Icon name={icon} size={16} />
          )}
        </span>
        {fold.can ? (
          <button
            type="button"
            className="pm-run__summary"
            title={fold.title}
            aria-expanded={unfolded}
            aria-controls={detailsId}
            onClick={() => setOpen(!open)}
          >
            {summary}
            <Icon name={unfolded ? "chevron-down" : "chevron-right"} size={14} />
          </button>
        ) : (
          <span className="pm-run__summary">{summary}</span>
        )}
        {state === "running" && <span className="pm-run__elapsed">{runElapsed(run, now)}</span>}
        {props.canCancel && actions.cancel && (
          <Button
            size="sm"
            variant="ghost"
            icon={state === "running" ? "square" : "x"}
            disabled={!!busy}
            onClick={() => void send("cancel", actions.cancel)}
          >
            {state === "running" ? "Stop" : "Cancel"}
          </Button>
        )}
      </div>

      {phase && (
        <div className="pm-run__phase">
          {phase.phase === "writing" ? (
            <span className="pm-run__typing pm-typing__dots" aria-hidden="true">
              <span />
              <span />
              <span />
            </span>
          ) : phase.phase === "working" ? (
            phase.visible.length > 0 && (
              <ol className="pm-run__trail">
                {phase.visible.map((item, i) => (
                  <li key={i} data-now={item.now ? "1" : undefined}>
                    {item.text}
                  </li>
                ))}
              </ol>
            )
          ) : (
            <span className="pm-run__sheen">
              {phase.thought ?? (phase.phase === "starting" ? "Reading the thread…" : "Thinking…")}
            </span>
          )}
        </div>
      )}

      {state === "running" && fields.activity.at(-1)?.kind === "attention" && (
        <p className="pm-run__attention">
          <Isolate>{name}</Isolate> asked to do something its access level doesn't allow on its own.
          Approve or deny it in Claude Code, and it carries on.
        </p>
      )}

      {state === "running" &&
        fields.permissions.map((request) => (
          <div key={request.id} className="pm-run__decision">
            {decides(request.id)
              ? props.decisions?.permission?.(request)
              : props.decisions?.waiting?.(request)}
          </div>
        ))}

      {unfolded && (
        <div id={detailsId} className="pm-run__details">
          <LiveCardDetails {...props} now={now} />
        </div>
      )}

      {state === "running" && (unfolded || !phase) && (
        <SessionLine run={run} ownsAgent={props.ownsAgent} computer={props.computer} />
      )}

      {/* Only the coarse phase is announced, never each step. */}
      <span className="pm-visually-hidden" aria-live="polite">
        {phase ? isolated`${name} ${phase.announce}` : ""}
      </span>
    </div>
  );
}
