// Stand-in times: the notice, the editor, "Now and coming up" and "Past".
import { useId, useState, type ReactNode } from "react";
import { Badge, Banner, Button, ConfirmButton, Isolate } from "../../../ui";
import { useAction } from "../../useAction";
import type { StandIn, StandInPeriod, StandinsClient } from "../client";
import { splitTimes, timeRow } from "../phrases";
import { timesNotice } from "./status";
import { TimeEditor } from "./TimeEditor";

export interface TimesSectionProps {
  agentId: string;
  agentName: string;
  first: string;
  record: StandIn;
  /** The agent's computer, when it has one. */
  computer: { name: string } | null;
  client: Pick<StandinsClient, "addPeriod" | "updatePeriod" | "endPeriod">;
  refetch(): void;
  now?: () => Date;
}

/** The editor: closed, a new time, or a change to one. */
type Editing = null | { period: StandInPeriod | null };

export function TimesSection({
  agentId,
  agentName,
  first,
  record,
  computer,
  client,
  refetch,
  now = () => new Date(),
}: TimesSectionProps) {
  const [editing, setEditing] = useState<Editing>(null);
  const ending = useAction();
  const at = now();
  const { current, past } = splitTimes(record.periods, at);
  const notice = timesNotice(record, computer);

  const end = async (period: StandInPeriod) => {
    const answer = await ending.run(
      period.id,
      () => client.endPeriod(agentId, period.id),
      (a) => (a.removed ? "Removed" : "Ended. Its summary is in your chat with it."),
    );
    if (answer) refetch();
  };

  return (
    <div className="pm-standin-page__section">
      <header className="pm-standin-page__head">
        <div className="pm-admin-head">
          <h3 className="pm-admin-title">Stand-in times</h3>
          <p className="pm-admin-lead">
            When <Isolate>{agentName}</Isolate> replies for you. Each time has its own rules; new
            ones start from "How it stands in". /away starts one too.
          </p>
        </div>
        {!editing && (
          <Button
            size="sm"
            icon="plus"
            disabled={!record.enabled}
            onClick={() => setEditing({ period: null })}
          >
            New time
          </Button>
        )}
      </header>

      {notice && <Banner tone="warning">{notice}</Banner>}
      {!record.enabled && (
        <p className="pm-standin-page__foot">
          It's switched off: it stands in nowhere until you turn it on in "How it stands in".
        </p>
      )}

      {editing && (
        <TimeEditor
          // A different time starts the editor afresh.
          key={editing.period?.id ?? "new"}
          agentId={agentId}
          agentName={agentName}
          first={first}
          period={editing.period}
          defaults={record.defaults}
          client={client}
          now={now}
          onCancel={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            refetch();
          }}
        />
      )}

      <Group title="Now and coming up">
        {current.length === 0 ? (
          <p className="pm-admin-note">
            No stand-in time set. Add one, or type /away when you leave.
          </p>
        ) : (
          <ul className="pm-admin-list">
            {current.map((p) => (
              <TimeRowView key={p.id} period={p} now={at}>
                <Button size="sm" variant="ghost" onClick={() => setEditing({ period: p })}>
                  Change
                </Button>
                <ConfirmButton
                  confirmLabel={p.active ? "End it now and get the summary" : "Remove this time"}
                  disabled={ending.busy === p.id}
                  onConfirm={() => void end(p)}
                >
                  {p.active ? "End now" : "Remove"}
                </ConfirmButton>
              </TimeRowView>
            ))}
          </ul>
        )}
      </Group>

      {past.length > 0 && (
        <Group title="Past">
          <ul className="pm-admin-list">
            {past.map((p) => (
              <TimeRowView key={p.id} period={p} now={at} />
            ))}
          </ul>
        </Group>
      )}
    </div>
  );
}

function Group({ title, children }: { title: string; children: ReactNode }) {
  const id = useId();
  return (
    <section className="pm-standin-page__group" aria-labelledby={id}>
      <h4 className="pm-standin-page__grouptitle" id={id}>
        {title}
      </h4>
      {children}
    </section>
  );
}

function TimeRowView({
  period,
  now,
  children,
}: {
  period: StandInPeriod;
  now: Date;
  children?: ReactNode;
}) {
  const row = timeRow(period, now);
  return (
    <li className="pm-standin-time">
      <div className="pm-standin-time__main">
        <div className="pm-standin-time__range">
          <span className="pm-standin-time__title">{row.range}</span>
          {row.now && <Badge tone="ok">Now</Badge>}
          {row.endedEarly && <Badge tone="neutral">Ended early</Badge>}
        </div>
        <p className="pm-standin-time__detail">{row.detail}</p>
        {row.instructions && <p className="pm-standin-time__quote">{row.instructions}</p>}
      </div>
      {children && <div className="pm-standin-time__actions">{children}</div>}
    </li>
  );
}
