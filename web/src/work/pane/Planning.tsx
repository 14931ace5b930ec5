// Agents planning a task first: the form that starts it and the card for every planning state.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { nameList } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import {
  Badge,
  Button,
  Field,
  IconButton,
  SearchSelect,
  Select,
  TextArea,
  Isolate,
} from "../../ui";
import { Md, type TodoDetail, type TodoRecord } from "../todos/parts";
import { useTodoActions } from "../todos/store";
import type { Apply } from "./apply";
import { exchangeShown, keptSteps } from "./planning";
import "./sections.css";
import { isolated } from "../../lib/bidi";

export type PlanningState = "planning" | "proposed" | "escalated" | "approved";

export interface PlanningRecord {
  id?: string;
  state: PlanningState;
  round?: number;
  roundsLimit?: number;
  deadlineAt?: string | null;
  turnAgentId?: string | null;
  agentIds?: string[];
  agreedBy?: string[];
  proposedBy?: string | null;
  plan?: {
    approach?: string | null;
    steps?: string[];
    differed?: string | null;
    risks?: string | null;
    questions?: string | null;
    suggestedAgentId?: string | null;
  } | null;
  steps?: { title: string; done: boolean }[] | null;
  stuck?: {
    question?: string | null;
    agreed?: string | null;
    options?: { title: string; means?: string | null; backers?: string[] }[];
  } | null;
  endReason?: string | null;
  context?: Record<string, boolean> | null;
  approvedBy?: string | null;
  chosenAgentId?: string | null;
}

export interface PlanMessage {
  id: string;
  authorId?: string | null;
  body: string;
}

export const BRIEF_MAX = 4000;
export const FEEDBACK_MAX = 4000;
export const ROUNDS = [3, 5, 7, 10] as const;
export const MINUTES = [10, 20, 30, 45, 60] as const;
const MIN_PLANNERS = 2;
const MAX_PLANNERS = 5;
const TICK_MS = 20_000;

export type ContextKey = "thread" | "subtasks" | "activity" | "knowledge" | "repository";

const CONTEXT: readonly { key: ContextKey; label: string; needs(task: TodoRecord): boolean }[] = [
  { key: "thread", label: "The thread it came from", needs: (t) => !!t.source?.messageId },
  { key: "subtasks", label: "Its sub-tasks and linked tasks", needs: () => true },
  { key: "activity", label: "Its activity and comments", needs: () => true },
  { key: "knowledge", label: "Its project's knowledge", needs: (t) => !!t.projectId },
  {
    key: "repository",
    label: "Its project's repository, to read only",
    needs: (t) => !!t.projectId,
  },
];

/** The context a task can be given: keys whose need is unmet are never offered. */
export const contextOffered = (task: TodoRecord) => CONTEXT.filter((c) => c.needs(task));

/** "They were given the task itself, and: its activity and comments; …." */
export function givenSentence(task: TodoRecord, context: PlanningRecord["context"]): string {
  const ticked = contextOffered(task).filter((c) => context?.[c.key]);
  if (ticked.length === 0) return "They were given the task itself and nothing else.";
  return `They were given the task itself, and: ${ticked.map((c) => c.label.toLowerCase()).join("; ")}.`;
}

/** Whole minutes to the deadline, rounded up, never below 0. */
export function minutesLeft(deadlineAt: string | null | undefined, now: Date): number | null {
  const at = deadlineAt ? Date.parse(deadlineAt) : NaN;
  if (Number.isNaN(at)) return null;
  return Math.max(0, Math.ceil((at - now.getTime()) / 60_000));
}

const REASONS: Record<string, string> = {
  rounds: "They used every round without all agreeing.",
  time: "They ran out of time.",
  stalled: "A round passed with nothing new.",
  question: "They need an answer only a person has.",
};

export const endReasonSentence = (reason: string | null | undefined): string =>
  (reason && REASONS[reason]) || "Planning stopped without a plan.";

/** What they agree on, unless the reason already opens with it. */
export function agreedShown(reason: string, agreed: string | null | undefined): string | null {
  const text = agreed?.trim();
  if (!text) return null;
  return reason.startsWith(text.slice(0, 12)) ? null : text;
}

export const planningOf = (task: TodoRecord): PlanningRecord | null => {
  const p = task.planning as PlanningRecord | null | undefined;
  return p && typeof p.state === "string" ? p : null;
};

// ---------------------------------------------------------------------------------------------
// Starting

export interface PlanningStartProps {
  task: TodoRecord;
  apply: Apply;
  /** The task's project's name, for agents outside it. */
  projectName?: string | null;
  /** The agents in the task's project; agents not among them are noted. */
  projectAgentIds?: readonly string[] | null;
  onCancel?(): void;
}

export function PlanningStart({
  task,
  apply,
  projectName,
  projectAgentIds,
  onCancel,
}: PlanningStartProps) {
  const ws = useWorkspace();
  const { api } = useTodoActions();
  const usable = useMemo(() => ws.agents.filter((a) => ws.canUseAgent(a.id)), [ws]);
  const offered = contextOffered(task);
  const [chosen, setChosen] = useState<string[]>([]);
  // Only what was unticked is kept: everything offered starts ticked, even if offered later.
  const [unticked, setUnticked] = useState<Record<string, boolean>>({});
  const ticked = (key: string) => !unticked[key];
  const [rounds, setRounds] = useState(7);
  const [minutes, setMinutes] = useState(20);
  const [brief, setBrief] = useState("");
  const [busy, setBusy] = useState(false);

  const outside = (id: string) =>
    !!task.projectId && !!projectAgentIds && !projectAgentIds.includes(id);
  const project = projectName ?? "its project";
  const anyOutside = chosen.some(outside);
  const left = usable.filter((a) => !chosen.includes(a.id));
  const addLabel = chosen.length ? "Add another" : "Add an agent";

  let note = "Two to five. ";
  if (usable.length < MIN_PLANNERS) note += "You need at least two agents you can use.";
  else if (chosen.length < MIN_PLANNERS) note += `Pick ${MIN_PLANNERS - chosen.length} more.`;
  if (anyOutside)
    note += ` An agent that isn't in ${project} gets what's ticked below and nothing else of the project.`;

  const start = async () => {
    setBusy(true);
    const trimmed = brief.trim();
    await apply(
      () =>
        api.startPlanning(task.id, {
          agentIds: chosen,
          ...(trimmed ? { brief: trimmed } : {}),
          context: Object.fromEntries(offered.map((c) => [c.key, ticked(c.key)])),
          rounds,
          minutes,
        }),
      "They're planning it.",
    );
    setBusy(false);
  };

  return (
    <section className="tp-plan" aria-label="Plan it first">
      <h3 className="tp-sec__title">Plan it first</h3>
      <p className="tp-muted">
        Agents work out the best way to do it and bring back one plan. Nothing is done until you
        approve it.
      </p>
      <Field label="Who plans it" hint={note}>
        <ul className="tp-plan__planners">
          {chosen.map((id) => (
            <li key={id} className="tp-links__row">
              <span>{ws.displayName(id)}</span>
              {outside(id) && <span className="tp-muted">not in {project}</span>}
              <IconButton
                icon="x"
                size="sm"
                label={`Leave ${ws.displayName(id)} out`}
                onClick={() => setChosen((c) => c.filter((x) => x !== id))}
              />
            </li>
          ))}
        </ul>
        {chosen.length < MAX_PLANNERS && left.length > 0 && (
          <SearchSelect
            aria-label={addLabel}
            placeholder={addLabel}
            value=""
            options={left.map((a) => ({ value: a.id, label: a.displayName }))}
            onChange={(e) => e.target.value && setChosen((c) => [...c, e.target.value])}
          />
        )}
      </Field>
      <fieldset className="tp-plan__given">
        <legend>What they&apos;re given</legend>
        <label>
          <input type="checkbox" checked disabled /> The task itself
        </label>
        {offered.map((c) => (
          <label key={c.key}>
            <input
              type="checkbox"
              checked={ticked(c.key)}
              onChange={(e) => setUnticked((now) => ({ ...now, [c.key]: !e.target.checked }))}
            />{" "}
            {c.label}
          </label>
        ))}
      </fieldset>
      <Field
        label="When it has to end"
        hint="Whichever comes first. If they haven't agreed by then, it comes to you with the options still open."
      >
        <div className="tp-plan__actions">
          <Select
            aria-label="Rounds"
            value={String(rounds)}
            onChange={(e) => setRounds(Number(e.target.value))}
            options={ROUNDS.map((n) => ({ value: String(n), label: `${n} rounds` }))}
          />
          <Select
            aria-label="Minutes"
            value={String(minutes)}
            onChange={(e) => setMinutes(Number(e.target.value))}
            options={MINUTES.map((n) => ({ value: String(n), label: `${n} minutes` }))}
          />
        </div>
      </Field>
      <TextArea
        rows={2}
        maxLength={BRIEF_MAX}
        aria-label="What should they weigh? (optional)"
        placeholder="What should they weigh? (optional)"
        value={brief}
        onChange={(e) => setBrief(e.target.value)}
      />
      <div className="tp-plan__actions">
        <Button
          variant="primary"
          size="sm"
          disabled={busy || chosen.length < MIN_PLANNERS}
          onClick={() => void start()}
        >
          {busy ? "Starting…" : "Start planning"}
        </Button>
        {onCancel && (
          <Button variant="ghost" size="sm" onClick={onCancel}>
            Cancel
          </Button>
        )}
      </div>
    </section>
  );
}

// ---------------------------------------------------------------------------------------------
// The card

export interface PlanningCardProps {
  task: TodoRecord;
  detail: TodoDetail;
  apply: Apply;
  canEdit: boolean;
  projectName?: string | null;
  wide?: boolean;
  /** The clock the minutes left are read from. */
  now?: () => Date;
}

const systemNow = () => new Date();

export function PlanningCard(props: PlanningCardProps) {
  const planning = planningOf(props.task);
  if (!planning) return null;
  switch (planning.state) {
    case "planning":
      return <UnderWay {...props} planning={planning} />;
    case "proposed":
      // A revised plan starts with every step kept again.
      return <Proposed key={planning.plan?.steps?.join("\n")} {...props} planning={planning} />;
    case "escalated":
      return <Escalated {...props} planning={planning} />;
    case "approved":
      return planning.steps?.length ? <Approved {...props} planning={planning} /> : null;
    default:
      return null;
  }
}

type CardProps = PlanningCardProps & { planning: PlanningRecord };

/** The card's own busy flag around the pane's apply routine. */
function useCardAction(apply: Apply) {
  const [busy, setBusy] = useState(false);
  const run: Apply = async (request, toast) => {
    setBusy(true);
    try {
      return await apply(request, toast);
    } finally {
      setBusy(false);
    }
  };
  return { busy, run };
}

function Exchange({ detail }: { detail: TodoDetail }) {
  const ws = useWorkspace();
  const all = (detail as { planExchange?: PlanMessage[] }).planExchange ?? [];
  const shown = exchangeShown(all.filter((m) => typeof m?.body === "string"));
  if (shown.length === 0) return null;
  return (
    <details className="tp-plan__exchange">
      <summary> What they said ({shown.length})</summary>
      <ol className="tp-activity__list">
        {shown.map((m) => (
          <li key={m.id} className="tp-activity__item">
            <div>
              <strong>{ws.displayName(m.authorId)}</strong>
              <Md text={m.body} />
            </div>
          </li>
        ))}
      </ol>
    </details>
  );
}

function PlanView({
  plan,
  steps,
}: {
  plan: NonNullable<PlanningRecord["plan"]>;
  /** Replaces the plain numbered steps, e.g. with toggles. */
  steps?: ReactNode;
}) {
  const extra: [string, string | null | undefined][] = [
    ["Where they differed", plan.differed],
    ["Risks", plan.risks],
    ["Still open", plan.questions],
  ];
  return (
    <div className="tp-plan__view">
      {plan.approach && <Md text={plan.approach} />}
      {steps ??
        (plan.steps?.length ? (
          <ol className="tp-plan__steps">
            {plan.steps.map((s, i) => (
              <li key={i}>{s}</li>
            ))}
          </ol>
        ) : null)}
      {extra.map(([title, text]) =>
        text?.trim() ? (
          <div key={title}>
            <h4 className="tp-sec__title">{title}</h4>
            <Md text={text} />
          </div>
        ) : null,
      )}
    </div>
  );
}

function UnderWay({ task, detail, apply, canEdit, planning, now = systemNow }: CardProps) {
  const ws = useWorkspace();
  const { api } = useTodoActions();
  const { busy, run } = useCardAction(apply);
  const [, setTick] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTick((t) => t + 1), TICK_MS);
    return () => clearInterval(timer);
  }, []);
  const left = minutesLeft(planning.deadlineAt, now());
  const agreed = new Set(planning.agreedBy ?? []);
  const turn = planning.turnAgentId;

  return (
    <section className="tp-plan" aria-label="Planning" data-state="planning">
      <div className="tp-sec__head">
        <h3 className="tp-sec__title">Planning</h3>
        <span className="tp-muted">
          Round {planning.round ?? 1} of {planning.roundsLimit ?? 1}
          {left !== null && ` · ${left} min left`}
        </span>
      </div>
      <ul className="tp-plan__planners">
        {(planning.agentIds ?? []).map((id) => (
          <li key={id}>
            {ws.displayName(id)}
            {agreed.has(id) && <span className="tp-muted"> · backs the plan</span>}
            {turn === id && <span className="tp-muted"> · its turn</span>}
          </li>
        ))}
      </ul>
      <p className="tp-muted">
        {turn ? isolated`${ws.displayName(turn)} has the floor.` : "Waiting for the next turn."}{" "}
        Nothing is done to the task until you approve a plan. It ends by itself when the rounds or
        the time run out.
      </p>
      {planning.plan && (
        <div>
          <h4 className="tp-sec__title">
            On the table, from <Isolate>{ws.displayName(planning.proposedBy)}</Isolate>
          </h4>
          <PlanView plan={planning.plan} />
        </div>
      )}
      <Exchange detail={detail} />
      {canEdit && (
        <div className="tp-plan__actions">
          <Button
            size="sm"
            variant="secondary"
            disabled={busy}
            onClick={() => void run(() => api.stopPlanning(task.id), "Planning stopped.")}
          >
            Stop planning
          </Button>
        </div>
      )}
    </section>
  );
}

function Proposed({ task, detail, apply, canEdit, planning }: CardProps) {
  const ws = useWorkspace();
  const { api } = useTodoActions();
  const { busy, run } = useCardAction(apply);
  const plan = planning.plan ?? {};
  const steps = plan.steps ?? [];
  const [kept, setKept] = useState<boolean[]>(() => steps.map(() => true));
  const [sendingBack, setSendingBack] = useState(false);
  const [feedback, setFeedback] = useState("");

  const planners = planning.agentIds ?? [];
  const usablePlanners = planners.filter((id) => ws.canUseAgent(id));
  const others = ws.agents.filter((a) => ws.canUseAgent(a.id) && !planners.includes(a.id));
  const suggested = plan.suggestedAgentId ?? null;
  // Preselected from what is known now: the agents may load after the card.
  const [picked, setPicked] = useState<string | null>(null);
  const agent =
    picked ?? (suggested && ws.canUseAgent(suggested) ? suggested : (usablePlanners[0] ?? ""));
  // Steps kept line up with the plan's steps even when a revised plan arrives.
  const keep = steps.map((_, i) => kept[i] ?? true);
  const anyKept = keep.some(Boolean);

  const stepList = (
    <ol className="tp-plan__steps">
      {steps.map((s, i) => (
        <li key={i} data-left-out={keep[i] ? undefined : true}>
          <span>{s}</span>
          {canEdit && (
            <IconButton
              icon={keep[i] ? "x" : "plus"}
              size="sm"
              label={`${keep[i] ? "Leave out" : "Put back"} step ${i + 1}`}
              onClick={() => setKept(keep.map((k, j) => (j === i ? !k : k)))}
            />
          )}
        </li>
      ))}
    </ol>
  );

  const agreed = planning.agreedBy?.length ? planning.agreedBy : planners;
  return (
    <section className="tp-plan" aria-label="Plan to approve" data-state="proposed">
      <div className="tp-sec__head">
        <h3 className="tp-sec__title">Plan to approve</h3>
        <Badge tone="warning">Needs you</Badge>
      </div>
      <p>{nameList(agreed.map((id) => ws.displayName(id)))} agreed on this.</p>
      <PlanView plan={plan} steps={stepList} />
      <p className="tp-muted">{givenSentence(task, planning.context)}</p>
      <Exchange detail={detail} />
      {canEdit && (
        <>
          <Field label="Who carries it out">
            <Select
              aria-label="Who carries it out"
              value={agent}
              placeholder="Pick an agent…"
              onChange={(e) => setPicked(e.target.value)}
              options={[
                ...usablePlanners.map((id) => ({
                  value: id,
                  label: `${ws.displayName(id)}${id === suggested ? " (they suggest)" : ""}`,
                })),
                ...others.map((a) => ({
                  value: a.id,
                  label: isolated`${a.displayName} (didn't plan it)`,
                })),
              ]}
            />
          </Field>
          {sendingBack && (
            <div className="tp-plan__sendback">
              <TextArea
                rows={2}
                maxLength={FEEDBACK_MAX}
                aria-label="What should they change?"
                placeholder="What should they change?"
                value={feedback}
                onChange={(e) => setFeedback(e.target.value)}
              />
              <Button
                size="sm"
                variant="secondary"
                disabled={busy || !feedback.trim()}
                onClick={async () => {
                  const ok = await run(
                    () => api.sendBackPlanning(task.id, feedback.trim()),
                    "Sent back. The same agents revise it.",
                  );
                  if (ok) setSendingBack(false);
                }}
              >
                Send it back
              </Button>
            </div>
          )}
          <div className="tp-plan__actions">
            <Button
              size="sm"
              variant="ghost"
              disabled={busy}
              onClick={() => void run(() => api.discardPlanning(task.id), "Plan discarded.")}
            >
              Discard
            </Button>
            {!sendingBack && (
              <Button
                size="sm"
                variant="secondary"
                disabled={busy}
                onClick={() => setSendingBack(true)}
              >
                Send back
              </Button>
            )}
            <Button
              size="sm"
              variant="primary"
              disabled={busy || !agent || !anyKept}
              onClick={() =>
                void run(
                  () => api.approvePlanning(task.id, agent, keptSteps(keep)),
                  "Approved and handed over.",
                )
              }
            >
              Approve and hand off
            </Button>
          </div>
        </>
      )}
    </section>
  );
}

function Escalated({ task, detail, apply, canEdit, planning }: CardProps) {
  const ws = useWorkspace();
  const { api } = useTodoActions();
  const { busy, run } = useCardAction(apply);
  const [answer, setAnswer] = useState("");
  const stuck = planning.stuck ?? {};
  const question = stuck.question?.trim() || null;
  const reason = endReasonSentence(planning.endReason);
  const agreed = agreedShown(reason, stuck.agreed);
  const answerLabel = question
    ? "Your answer (they carry on with it)"
    : "Anything they should know before they try again? (optional)";

  return (
    <section className="tp-plan" aria-label="Planning stopped" data-state="escalated">
      <div className="tp-sec__head">
        <h3 className="tp-sec__title">
          {question ? "They need an answer" : "Decide: no agreement"}
        </h3>
        <Badge tone="warning">Needs you</Badge>
      </div>
      <p>{reason} Planning has stopped, and nothing is carried out without an approved plan.</p>
      {question && <Md text={question} />}
      {agreed && (
        <div>
          <h4 className="tp-sec__title">What they agree on</h4>
          <Md text={agreed} />
        </div>
      )}
      {(stuck.options ?? []).map((option, i) => (
        <div key={i} className="tp-plan__option">
          <strong>{option.title}</strong>
          {option.means && <Md text={option.means} />}
          <p className="tp-muted">
            {option.backers?.length
              ? `Backed by ${nameList(option.backers.map((id) => ws.displayName(id)))}`
              : "Nobody backs it outright"}
          </p>
          {canEdit && (
            <Button
              size="sm"
              variant="secondary"
              disabled={busy}
              onClick={() =>
                void run(() => api.choosePlanOption(task.id, i), "It's the plan to approve now.")
              }
            >
              Go with this
            </Button>
          )}
        </div>
      ))}
      <p className="tp-muted">{givenSentence(task, planning.context)}</p>
      <Exchange detail={detail} />
      {canEdit && (
        <>
          <TextArea
            rows={2}
            maxLength={FEEDBACK_MAX}
            aria-label={answerLabel}
            placeholder={answerLabel}
            value={answer}
            onChange={(e) => setAnswer(e.target.value)}
          />
          <div className="tp-plan__actions">
            <Button
              size="sm"
              variant="ghost"
              disabled={busy}
              onClick={() => void run(() => api.discardPlanning(task.id), "Planning dropped.")}
            >
              Stop planning
            </Button>
            <Button
              size="sm"
              variant="primary"
              disabled={busy}
              onClick={() =>
                void run(
                  () => api.extendPlanning(task.id, answer.trim()),
                  "They have 2 more rounds.",
                )
              }
            >
              Give them 2 more rounds
            </Button>
          </div>
        </>
      )}
    </section>
  );
}

function Approved({ planning }: CardProps) {
  const ws = useWorkspace();
  const steps = planning.steps ?? [];
  const done = steps.filter((s) => s.done).length;
  const agreed = planning.agreedBy?.length ? planning.agreedBy : (planning.agentIds ?? []);
  return (
    <section className="tp-plan" aria-label="The plan" data-state="approved">
      <div className="tp-sec__head">
        <h3 className="tp-sec__title">The plan</h3>
        <span className="tp-muted">
          {done} of {steps.length} done
        </span>
      </div>
      {planning.plan?.approach && <Md text={planning.plan.approach} />}
      <ol className="tp-plan__steps">
        {steps.map((s, i) => (
          <li key={i} data-done={s.done || undefined}>
            <span aria-label={s.done ? "Done" : "Not done yet"}>{s.done ? "✓" : "○"}</span>{" "}
            {s.title}
          </li>
        ))}
      </ol>
      <p className="tp-muted">
        Agreed by {nameList(agreed.map((id) => ws.displayName(id)))}, approved by{" "}
        <Isolate>{ws.displayName(planning.approvedBy)}</Isolate>.{" "}
        <Isolate>{ws.displayName(planning.chosenAgentId)}</Isolate> carries it out.
      </p>
    </section>
  );
}
