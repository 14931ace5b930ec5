// What an unfolded live card shows: why it waits (computer, queue, timeline and what one can
// do about it), or the whole activity log of a running run.
import { useState } from "react";
import { Badge, Button, Icon, Isolate } from "../../ui";
import { clockDuration, elapsed, lastSeen } from "../../lib/dates";
import { LOG_MARKS, clockSince, logText, secondsBetween } from "./model";
import { useAction } from "../useAction";
import type { LiveCardProps } from "./LiveCard";
import { isolated } from "../../lib/bidi";

type Step = { text: string; state: "done" | "current" | "next"; detail?: string };

function Timeline({ steps }: { steps: Step[] }) {
  return (
    <ol className="pm-run__timeline">
      {steps.map((step) => (
        <li
          key={step.text}
          data-state={step.state}
          aria-current={step.state === "current" ? "step" : undefined}
        >
          <span className="pm-run__timeline-dot" aria-hidden="true" />
          <span>{step.text}</span>
          {step.detail && <span className="pm-run__timeline-detail">{step.detail}</span>}
        </li>
      ))}
    </ol>
  );
}

/** "just now", else "12 min ago". */
function agoText(since: string | undefined, now: number): string | undefined {
  if (!since) return undefined;
  const text = elapsed(since, new Date(now));
  if (!text) return undefined;
  return text === "just now" ? text : `${text} ago`;
}

function WaitActions(props: LiveCardProps) {
  const { notify, otherAgent, actions } = props;
  const [notifying, setNotifying] = useState(!!notify?.initial);
  const { busy, run: send } = useAction();
  if (!notify && !(otherAgent && actions.reassign)) return null;
  return (
    <div className="pm-run__buttons">
      {notify && (
        <Button
          size="sm"
          variant="secondary"
          icon={notifying ? "bell" : "bell-off"}
          aria-pressed={notifying}
          onClick={() => {
            notify.set(!notifying);
            setNotifying(!notifying);
          }}
        >
          Notify me when it starts
        </Button>
      )}
      {otherAgent && actions.reassign && (
        <Button
          size="sm"
          variant="secondary"
          icon="arrow-right-left"
          disabled={!!busy}
          onClick={() =>
            void send(
              "reassign",
              () => actions.reassign!(otherAgent.id),
              `Asked ${otherAgent.name} instead`,
            )
          }
        >
          Ask <Isolate>{otherAgent.name}</Isolate> instead
        </Button>
      )}
    </div>
  );
}

function WaitingDetails(props: LiveCardProps & { now: number }) {
  const { computer, name, now } = props;
  const computerName = computer?.name || "its computer";
  const seen = computer?.lastSeenAt
    ? `Last seen ${lastSeen(computer.lastSeenAt, new Date(now))}`
    : "Never connected";
  const wake = props.ownsAgent ? "Wake the computer" : `Ask ${props.owner} to wake the computer`;
  return (
    <>
      <div className="pm-run__computer">
        <Icon name="laptop" size={16} />
        <div>
          <div className="pm-run__computer-name">
            <strong>{computer?.name || "Its computer"}</strong>{" "}
            <Badge tone="neutral">offline</Badge>
          </div>
          <div className="pm-run__computer-facts">
            {seen}
            {computer?.hostname && ` · ${computer.hostname}`}
            {computer?.ownerFirst && ` · ${computer.ownerFirst}'s`}
          </div>
        </div>
      </div>
      <Timeline
        steps={[
          {
            text: "Request received",
            state: "done",
            detail: agoText(props.run.createdAt, now),
          },
          { text: isolated`Waiting for ${computerName} to connect`, state: "current" },
          { text: isolated`${name} reads the thread and starts`, state: "next" },
          { text: "Reply lands in this thread", state: "next" },
        ]}
      />
      <p className="pm-run__hint">
        Nothing is lost while it waits. {wake}: its gateway reconnects on its own, and Settings →
        Computers shows how to restart it if not. Requests expire after 24 hours.
      </p>
      <WaitActions {...props} />
    </>
  );
}

function QueuedDetails(props: LiveCardProps & { now: number }) {
  const { ahead, name, fields, now } = props;
  const position = fields.position ?? 0;
  return (
    <>
      {ahead && (
        <div className="pm-run__ahead">
          <span className="pm-run__label">Ahead of this</span>
          <p>
            <Isolate>{name}</Isolate> is working on “{ahead.text}” · {ahead.where}
            {ahead.startedAt && (
              <span className="pm-run__elapsed"> {clockSince(ahead.startedAt, now)}</span>
            )}
          </p>
        </div>
      )}
      <Timeline
        steps={[
          { text: "Request received", state: "done" },
          {
            text:
              position > 1
                ? `Waiting for ${position} runs to finish`
                : "Waiting for the current run to finish",
            state: "current",
          },
          { text: isolated`${name} reads the thread and starts`, state: "next" },
        ]}
      />
      <p className="pm-run__hint">
        An agent works on one request at a time, in the order they arrive.
      </p>
      <WaitActions {...props} />
    </>
  );
}

function ActivityLog({ fields, run }: LiveCardProps) {
  const entries = fields.activity;
  return (
    <ol className="pm-run__log" aria-label="What it has done">
      {entries.map((entry, i) => {
        const text = logText(entry);
        const at = entry.at ? secondsBetween(run.startedAt, Date.parse(entry.at)) : null;
        const current = i === entries.length - 1;
        return (
          <li key={i} data-kind={entry.kind} aria-current={current ? "step" : undefined}>
            <span className="pm-run__log-mark" aria-hidden="true">
              {LOG_MARKS[entry.kind] ?? "·"}
            </span>
            <span className="pm-run__log-text">{text}</span>
            {at !== null && <span className="pm-run__log-time">{clockDuration(at)}</span>}
          </li>
        );
      })}
    </ol>
  );
}

export function LiveCardDetails(props: LiveCardProps & { now: number }) {
  if (props.state === "waiting") return <WaitingDetails {...props} />;
  if (props.state === "queued") return <QueuedDetails {...props} />;
  if (props.fields.activity.length > 0) return <ActivityLog {...props} />;
  return null;
}
