// How it stands in: on or off, the always-on fallback, and the defaults new times start from.
import { useState } from "react";
import { errorText } from "../../../lib/api/errors";
import { Banner, useToast } from "../../../ui";
import { SaveBar, unsavedText } from "../../draft";
import { JobSwitches } from "../../premade/page/JobSwitches";
import type { StandIn, StandinsClient } from "../client";
import { checkPlan, planFields, type Plan } from "../plan";
import { PlanEditor } from "../PlanEditor";
import { isolated } from "../../../lib/bidi";

export interface PlanSectionProps {
  agentId: string;
  agentName: string;
  first: string;
  record: StandIn;
  client: Pick<StandinsClient, "update">;
  replace(record: StandIn): void;
}

/** How many of the plan's fields differ. */
export function planChanges(saved: Plan, form: Plan): number {
  const places = saved.places.join() !== form.places.join();
  return [
    saved.mode !== form.mode,
    saved.waitMinutes !== form.waitMinutes,
    places,
    saved.instructions !== form.instructions,
    saved.awayNote !== form.awayNote,
  ].filter(Boolean).length;
}

export function PlanSection({
  agentId,
  agentName,
  first,
  record,
  client,
  replace,
}: PlanSectionProps) {
  const toast = useToast();

  // The form follows the saved defaults whenever they change.
  const savedKey = JSON.stringify(planFields(record.defaults));
  const [form, setForm] = useState(() => ({ key: savedKey, plan: planFields(record.defaults) }));
  let shown = form;
  if (form.key !== savedKey) {
    shown = { key: savedKey, plan: planFields(record.defaults) };
    setForm(shown);
  }
  const [note, setNote] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const changes = planChanges(record.defaults, shown.plan);

  const save = async () => {
    const problem = checkPlan(shown.plan);
    if (problem) {
      setNote(problem);
      return;
    }
    setNote(null);
    setSaving(true);
    try {
      replace(await client.update(agentId, { defaults: planFields(shown.plan) }));
      toast("Saved. New stand-in times start from this.");
    } catch (e) {
      setNote(errorText(e));
    } finally {
      setSaving(false);
    }
  };
  const discard = () => {
    setNote(null);
    setForm({ key: savedKey, plan: planFields(record.defaults) });
  };

  return (
    <div className="pm-standin-page__section">
      <header className="pm-admin-head">
        <h3 className="pm-admin-title">How it stands in</h3>
        <p className="pm-admin-lead">
          Your defaults: each new time (and /away) starts from these, and can change them.
        </p>
      </header>

      <JobSwitches
        agentId={agentId}
        record={record}
        update={client.update}
        replace={replace}
        className="pm-standin-page__switches"
        label="Stand in for me"
        onDetail="On, during the times you set."
        offDetail="Off: it stands in nowhere until you turn it on."
        onToast={isolated`${agentName} is on`}
        offToast={isolated`${agentName} is off: it stands in nowhere, and stops anything it was about to do`}
        alwaysOnLabel="Use my always-on computer"
        alwaysOnText="While its computer is off, it replies from your always-on computer first."
      />

      <PlanEditor
        plan={shown.plan}
        first={first}
        onChange={(plan) => setForm((now) => ({ ...now, plan }))}
      />

      {note && <Banner tone="danger">{note}</Banner>}
      {changes > 0 && (
        <SaveBar
          label="Unsaved defaults"
          text={unsavedText(changes)}
          saveLabel="Save"
          discardLabel="Cancel"
          saving={saving}
          onDiscard={discard}
          onSave={() => void save()}
        />
      )}
    </div>
  );
}
