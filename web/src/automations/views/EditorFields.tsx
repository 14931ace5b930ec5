// The editor's fields: room, name, agent, instructions, when it runs, its webhook, where its
// answers go, and sessions, failures and budget.
import { useState } from "react";
import { Choices, Field, Select, TextArea, TextInput, Toggle } from "../../ui";
import {
  INSTRUCTIONS_MAX,
  NAME_MAX,
  budgetNumber,
  noAgentText,
  startsWithSessionsOpen,
  type AutomationDraft,
} from "../editor";
import { failureLimitLabel } from "../status";
import { DESTINATIONS, FAILURE_LIMITS, type FailureLimit } from "../types";
import { ScheduleFields } from "./ScheduleFields";
import type { EditorWorld } from "./useEditorWorld";

export interface EditorFieldsProps {
  draft: AutomationDraft;
  onChange(patch: Partial<AutomationDraft>): void;
  /** Shows "Room": a new automation without a fixed room. */
  showRoom: boolean;
  world: EditorWorld;
}

const WHEN = [
  { id: "manual", label: "When someone runs it", detail: "Run now, from here or the room." },
  {
    id: "schedule",
    label: "On a schedule",
    detail: "By itself, in its time zone. Someone can still run it any time.",
  },
];

const PERIODS = [
  { value: "day", label: "Day" },
  { value: "week", label: "Week" },
  { value: "month", label: "Month" },
];

const ACTIONS = [
  {
    id: "warn",
    label: "Warn",
    detail: "It keeps running; it shows in gold here and in the room's list.",
  },
  {
    id: "pause",
    label: "Pause",
    detail: "It skips runs and pauses, holding webhook calls, until the next period starts.",
  },
];

const NO_THREAD = "Only for automations made from a thread, like an agent's proposal.";

export function EditorFields({ draft, onChange, showRoom, world }: EditorFieldsProps) {
  const [sessionsOpen, setSessionsOpen] = useState(() => startsWithSessionsOpen(draft));
  const room = world.room(draft.roomId);
  const agents = world.agents(draft.roomId, draft.agentId);
  const budget = draft.budget;
  const setBudget = (patch: Partial<typeof budget>) =>
    onChange({ budget: { ...budget, ...patch } });

  return (
    <div className="pm-auto-fields">
      {showRoom && (
        <Field
          label="Room"
          hint="It works in this room: it reads it, and posts its answers there. Its members see it."
        >
          <Select
            aria-label="Room"
            placeholder="Pick a room"
            options={world.rooms.map((r) => ({
              value: r.id,
              label: `${r.private ? "🔒 " : "#"}${r.name}`,
            }))}
            value={draft.roomId ?? ""}
            onChange={(e) => {
              const roomId = e.target.value || null;
              const offered = world.agents(roomId, null);
              const keep = offered.some((a) => a.id === draft.agentId);
              onChange({ roomId, agentId: keep ? draft.agentId : (offered[0]?.id ?? null) });
            }}
          />
        </Field>
      )}
      <Field label="Name">
        <TextInput
          value={draft.name}
          maxLength={NAME_MAX}
          placeholder="Morning digest"
          onChange={(e) => onChange({ name: e.target.value })}
        />
      </Field>
      <Field label="Agent" hint={agents.length === 0 ? noAgentText(!!room?.private) : undefined}>
        <Select
          aria-label="Agent"
          placeholder="Pick an agent"
          options={agents.map((a) => ({ value: a.id, label: a.label }))}
          value={draft.agentId ?? ""}
          disabled={agents.length === 0}
          onChange={(e) => onChange({ agentId: e.target.value || null })}
        />
      </Field>
      <Field
        label="What it does"
        hint="What to read, what to do, and what to post. It's given the room's latest messages each time, and what set it off."
      >
        <TextArea
          rows={6}
          value={draft.instructions}
          maxLength={INSTRUCTIONS_MAX}
          onChange={(e) => onChange({ instructions: e.target.value })}
        />
      </Field>
      <Choices
        legend="When it runs"
        options={WHEN}
        value={draft.when}
        onChange={(id) => onChange({ when: id as AutomationDraft["when"] })}
      />
      {draft.when === "schedule" && (
        <ScheduleFields
          schedule={draft.schedule}
          timeZone={draft.timeZone}
          onSchedule={(schedule) => onChange({ schedule })}
          onTimeZone={(timeZone) => onChange({ timeZone })}
        />
      )}
      <Toggle
        label="Also when its webhook is called"
        detail="It gets a secret URL; whatever calls it (a deploy, a form, another service) sets it off with what it sent."
        checked={draft.webhook}
        onChange={(webhook) => onChange({ webhook })}
      />
      {draft.webhook && (
        <Toggle
          label="Require signed calls"
          detail="Calls must carry an HMAC-SHA256 signature of their body. Safer, if the caller can sign."
          checked={draft.signed}
          onChange={(signed) => onChange({ signed })}
        />
      )}
      <Choices
        legend="Where its answers go"
        options={DESTINATIONS.map((d) => {
          const off = d.id === "authoring" && !draft.authoringThreadId;
          return { id: d.id, label: d.label, detail: off ? NO_THREAD : d.detail, disabled: off };
        })}
        value={draft.destination}
        onChange={(id) => onChange({ destination: id as AutomationDraft["destination"] })}
      />
      <details
        className="pm-auto-more"
        open={sessionsOpen}
        onToggle={(e) => setSessionsOpen(e.currentTarget.open)}
      >
        <summary>Sessions, failures and budget</summary>
        <Toggle
          label="Continue the last run's session"
          detail="Off: every run starts fresh. On: each picks up where the last one left off, on the same computer."
          checked={draft.keepSession}
          onChange={(keepSession) => onChange({ keepSession })}
        />
        <Field label="Pause it after this many failed runs in a row">
          <Select
            aria-label="Pause it after this many failed runs in a row"
            options={FAILURE_LIMITS.map((n) => ({ value: String(n), label: failureLimitLabel(n) }))}
            value={String(draft.failureLimit)}
            onChange={(e) => onChange({ failureLimit: Number(e.target.value) as FailureLimit })}
          />
        </Field>
        <Toggle
          label="Limit how much it runs"
          detail="Per day, week or month. Over the limit it either warns (in gold) or pauses until the next period."
          checked={draft.budgetOn}
          onChange={(budgetOn) => onChange({ budgetOn })}
        />
        {draft.budgetOn && (
          <div className="pm-auto-budget">
            <Field label="Per">
              <Select
                aria-label="Per"
                options={PERIODS}
                value={budget.period}
                onChange={(e) => setBudget({ period: e.target.value as typeof budget.period })}
              />
            </Field>
            <LimitField
              label="Most runs"
              value={budget.runs}
              onChange={(runs) => setBudget({ runs })}
            />
            <LimitField
              label="Most minutes running"
              value={budget.minutes}
              onChange={(minutes) => setBudget({ minutes })}
            />
            <Choices
              options={ACTIONS}
              value={budget.action}
              onChange={(id) => setBudget({ action: id as typeof budget.action })}
            />
          </div>
        )}
      </details>
    </div>
  );
}

/** A budget limit: digits only, empty for none. */
function LimitField(props: {
  label: string;
  value: number | null;
  onChange(value: number | null): void;
}) {
  return (
    <Field label={props.label}>
      <TextInput
        inputMode="numeric"
        placeholder="No limit"
        value={props.value ?? ""}
        onChange={(e) => props.onChange(budgetNumber(e.target.value))}
      />
    </Field>
  );
}
