// A new stand-in time, or a change to one: from, until and its own plan.
import { useId, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import { sentenceDate } from "../../../lib/dates";
import { Banner, Button, useToast } from "../../../ui";
import type { StandInPeriod, StandinsClient } from "../client";
import { checkPlan, checkTime, defaultEnd, planFields, type Plan } from "../plan";
import { PlanEditor } from "../PlanEditor";
import { TimePickers } from "../TimePickers";
import { isolated } from "../../../lib/bidi";

export interface TimeEditorProps {
  agentId: string;
  agentName: string;
  /** The viewer's first name. */
  first: string;
  /** The time to change; none for a new one. */
  period: StandInPeriod | null;
  /** What a new time starts from. */
  defaults: Plan;
  client: Pick<StandinsClient, "addPeriod" | "updatePeriod">;
  /** Saved: the editor closes and the record is fetched again. */
  onSaved(): void;
  onCancel(): void;
  now?: () => Date;
}

export function TimeEditor({
  agentId,
  agentName,
  first,
  period,
  defaults,
  client,
  onSaved,
  onCancel,
  now = () => new Date(),
}: TimeEditorProps) {
  const toast = useToast();
  const titleId = useId();
  const [start, setStart] = useState<Date | null>(() =>
    period ? new Date(period.startsAt) : now(),
  );
  const [end, setEnd] = useState<Date | null>(() =>
    period ? new Date(period.endsAt) : defaultEnd(now()),
  );
  const [plan, setPlan] = useState<Plan>(() => planFields(period ?? defaults));
  // Each picker's own complaint about what was typed in it.
  const [badStart, setBadStart] = useState<string | null>(null);
  const [badEnd, setBadEnd] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const save = async () => {
    const problem = badStart ?? badEnd ?? checkTime(start, end, now(), !period) ?? checkPlan(plan);
    if (problem || !start || !end) {
      setError(problem);
      return;
    }
    setError(null);
    setSaving(true);
    const fields = { startsAt: start.toISOString(), endsAt: end.toISOString(), ...plan };
    try {
      if (period) await client.updatePeriod(agentId, period.id, fields);
      else await client.addPeriod(agentId, fields);
    } catch (e) {
      setError(errorText(e));
      setSaving(false);
      return;
    }
    toast(
      period
        ? "Saved"
        : isolated`${agentName} stands in for you until ${sentenceDate(end, now(), { time: true })}`,
    );
    onSaved();
  };

  return (
    <section className="pm-standin-editor" aria-labelledby={titleId}>
      <h4 className="pm-standin-page__grouptitle" id={titleId}>
        {period ? "Change this time" : "A new time"}
      </h4>
      <TimePickers
        start={start}
        end={end}
        onStart={setStart}
        onEnd={setEnd}
        onBadStart={setBadStart}
        onBadEnd={setBadEnd}
        now={now}
      />
      <PlanEditor plan={plan} onChange={setPlan} first={first} />
      {error && <Banner tone="danger">{error}</Banner>}
      <div className="pm-standin-editor__actions">
        <Button variant="ghost" onClick={onCancel} disabled={saving}>
          Cancel
        </Button>
        <Button onClick={() => void save()} disabled={saving} aria-busy={saving || undefined}>
          {saving ? "Saving…" : period ? "Save" : "Stand in for me"}
        </Button>
      </div>
    </section>
  );
}
