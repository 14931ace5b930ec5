// "New stand-in": where it runs, how it stands in, then review and create. Someone who has one
// already is pointed to it instead: there's one per person.
import { useEffect, useRef, useState, type ReactNode } from "react";
import type { Appearance } from "../../../lib/api/portraits";
import { firstName, useWorkspace } from "../../../lib/live";
import { AgentPortraitPicker, randomPortrait } from "../../../onboarding";
import { SectionHead } from "../../../settings";
import { Banner, Button, Spinner, Steps, Toggle, usePopoutDocument } from "../../../ui";
import { escapeIsTaken } from "../../../ui/Modal";
import { ComputerField } from "../../premade/ComputerField";
import { viewerComputers } from "../../premade/reporters/setup";
import type { PremadeFlowProps } from "../../premade";
import { CREATE_FAILED, useStandinsClient } from "../client";
import { FixedRows } from "../FixedRows";
import { NEW_PLAN, defaultEnd, planFields, planSummary, type Plan } from "../plan";
import { PlanEditor } from "../PlanEditor";
import { TimePickers } from "../TimePickers";
import { TryItPanel } from "../tryIt";
import {
  SETUP_STEPS,
  computerHint,
  setupBody,
  setupProblem,
  stepOf,
  type StepIndex,
} from "./logic";
import "../../admin/admin.css";
import "../../wizard/wizard.css";
import "../standins.css";
import "./setup.css";

/** Escape leaves the flow, unless an open select menu, modal or date-time pop-over takes it. */
function useEscapeCancels(onCancel: () => void) {
  const { doc, win } = usePopoutDocument();
  const cancel = useRef(onCancel);
  useEffect(() => {
    cancel.current = onCancel;
  }, [onCancel]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      if (escapeIsTaken(event, doc) || doc.querySelector("[aria-modal='true'], [role='menu']")) {
        return;
      }
      // Handled here, so Settings don't close as well.
      event.preventDefault();
      event.stopPropagation();
      cancel.current();
    };
    win.addEventListener("keydown", onKey, true);
    return () => win.removeEventListener("keydown", onKey, true);
  }, [doc, win]);
}

export function StandInSetup({ onNavigate, onCancel }: PremadeFlowProps) {
  const client = useStandinsClient();
  // undefined while asking; a failed ask counts as having none.
  const [mine, setMine] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    client.mine().then(
      (answer) => live && setMine(answer.agentId),
      () => live && setMine(null),
    );
    return () => {
      live = false;
    };
  }, [client]);
  useEscapeCancels(onCancel);

  if (mine === undefined) {
    return (
      <div className="pm-wizard" role="region" aria-label="New stand-in" aria-busy>
        <p className="pm-admin-waiting" role="status">
          <Spinner size={14} /> Loading…
        </p>
      </div>
    );
  }
  if (mine) {
    return (
      <div className="pm-wizard" role="region" aria-label="You have a stand-in">
        <SectionHead
          title="You have a stand-in"
          action={
            <Button variant="ghost" icon="arrow-left" onClick={onCancel}>
              Back
            </Button>
          }
        />
        <p className="pm-wizard__lead">
          Each person has one stand-in in a workspace. Set up a time it stands in for you from its
          page.
        </p>
        <div className="pm-wizard__nav">
          <Button
            iconRight="arrow-right"
            onClick={() => onNavigate({ tab: "agents", agentId: mine, agentTab: "times" })}
          >
            Open my stand-in
          </Button>
        </div>
      </div>
    );
  }
  return <NewStandIn onNavigate={onNavigate} onCancel={onCancel} />;
}

function NewStandIn({ onNavigate, onCancel }: PremadeFlowProps) {
  const ws = useWorkspace();
  const client = useStandinsClient();
  const first = firstName(ws.me?.displayName);

  const [step, setStep] = useState<StepIndex>(0);
  const [appearance, setAppearance] = useState<Appearance>(() => ({
    portraitId: randomPortrait(),
  }));
  // Until one is picked, the viewer's first computer, as soon as the computers are known.
  const [picked, setPicked] = useState<string | null | undefined>(undefined);
  const [plan, setPlan] = useState<Plan>(() => planFields(NEW_PLAN));
  const [fromNow, setFromNow] = useState(false);
  const [start, setStart] = useState<Date | null>(() => new Date());
  const [end, setEnd] = useState<Date | null>(() => defaultEnd(new Date()));
  // Each picker's own complaint about what was typed in it.
  const [badStart, setBadStart] = useState<string | null>(null);
  const [badEnd, setBadEnd] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const errorRef = useRef<HTMLDivElement>(null);
  const rootRef = useRef<HTMLDivElement>(null);

  const computers = viewerComputers(ws.state.gateways.values(), ws.me?.id);
  const computer = picked === undefined ? computers[0] : computers.find((g) => g.id === picked);
  const gatewayId = computer?.id ?? null;
  const values = { gatewayId, plan, fromNow, start, end, pickerProblem: badStart ?? badEnd };

  // A new step starts at its heading, not where the last one was scrolled to.
  const shownStep = useRef(step);
  useEffect(() => {
    if (shownStep.current === step) return;
    shownStep.current = step;
    rootRef.current?.scrollIntoView?.({ block: "start" });
  }, [step]);

  // The note sits above the step, out of sight of the button that raised it.
  useEffect(() => {
    if (error) errorRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [error]);

  const go = (to: StepIndex) => {
    setError(null);
    setStep(to);
  };

  /** The checks of the steps so far; a fault moves to the step where it is put right. */
  const passes = () => {
    setError(null);
    const problem = setupProblem(values, step, new Date());
    if (!problem) return true;
    setError(problem);
    setStep((now) => Math.min(now, stepOf(problem)) as StepIndex);
    return false;
  };

  const next = () => {
    if (passes()) setStep((step + 1) as StepIndex);
  };

  const create = async () => {
    if (creating || !passes() || !gatewayId) return;
    setCreating(true);
    try {
      const member = await client.create(setupBody({ ...values, gatewayId }));
      // The agent exists now: a portrait that can't be applied mustn't read as a failed creation.
      const shown = await ws.api.applyAgentAppearance(member, appearance).catch(() => member);
      ws.upsertMember(shown);
      onNavigate({ tab: "agents", agentId: member.id, agentTab: "times" });
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : CREATE_FAILED);
      setCreating(false);
    }
  };

  return (
    <div
      className="pm-wizard pm-standin-setup"
      role="region"
      aria-label="New stand-in"
      ref={rootRef}
    >
      <SectionHead
        title="New stand-in"
        action={
          <Button variant="ghost" onClick={onCancel}>
            Cancel
          </Button>
        }
      />
      <div className="pm-wizard__steps">
        <Steps
          steps={SETUP_STEPS.map((title, i) => ({
            title,
            state: i < step ? "done" : i === step ? "current" : "locked",
          }))}
        />
      </div>
      <div className="pm-wizard__main">
        {error && (
          <div ref={errorRef}>
            <Banner tone="danger">{error}</Banner>
          </div>
        )}

        {step === 0 && (
          <div className="pm-wizard__step">
            <div>
              <h3>Where does it run?</h3>
              <p className="pm-wizard__lead">
                When people mention or message you while you're away, it replies for you, briefly,
                under your name with a "Stand-in for {first}" tag. Only you can see it. It has no
                tools: it answers from the conversation and your instructions.
              </p>
            </div>
            <ComputerField
              computers={computers}
              value={gatewayId}
              hint={computerHint(computers, computer)}
              onPick={setPicked}
            />
          </div>
        )}

        {step === 1 && (
          <div className="pm-wizard__step">
            <AgentPortraitPicker
              value={appearance}
              onChange={setAppearance}
              canStoreFiles={ws.capabilities.files === true}
            />
            <div>
              <h3>How should it stand in for you?</h3>
              <p className="pm-wizard__lead">
                These are your defaults. Each time you set up can change them, and /away uses them.
              </p>
            </div>
            <PlanEditor plan={plan} onChange={setPlan} first={first} />
          </div>
        )}

        {step === 2 && (
          <div className="pm-wizard__step">
            <h3>Ready to create your stand-in?</h3>
            <dl className="pm-wizard__review">
              <ReviewRow
                label="Runs on"
                detail="Or another of your computers that's on"
                onChange={() => go(0)}
              >
                {computer?.name ?? "—"}
              </ReviewRow>
              <ReviewRow label="Stands in" onChange={() => go(1)}>
                {planSummary(plan)}
              </ReviewRow>
            </dl>
            <Toggle
              label="Stand in for me from now on"
              detail={
                fromNow ? "Pick when it starts and ends." : "Or set up a time later, or type /away."
              }
              checked={fromNow}
              onChange={setFromNow}
            />
            {fromNow && (
              <TimePickers
                start={start}
                end={end}
                onStart={setStart}
                onEnd={setEnd}
                onBadStart={setBadStart}
                onBadEnd={setBadEnd}
              />
            )}
            <TryItPanel gatewayId={gatewayId ?? undefined} plan={plan} titled />
            <section
              className="pm-wizard__step pm-standin-setup__fixed"
              aria-label="Fixed, and can't be loosened"
            >
              <div>
                <h4>Fixed, and can't be loosened</h4>
                <p className="pm-wizard__lead">
                  Its access isn't a setting: no rules, tools or sharing change it.
                </p>
              </div>
              <FixedRows />
            </section>
          </div>
        )}

        <div className="pm-wizard__nav">
          {step > 0 && (
            <Button
              variant="ghost"
              icon="arrow-left"
              disabled={creating}
              onClick={() => go((step - 1) as StepIndex)}
            >
              Back
            </Button>
          )}
          <span className="pm-wizard__spacer" />
          {step < 2 ? (
            <Button iconRight="arrow-right" onClick={next}>
              Next
            </Button>
          ) : (
            <Button
              disabled={creating}
              aria-busy={creating || undefined}
              onClick={() => void create()}
            >
              {creating ? "Creating…" : "Create stand-in"}
            </Button>
          )}
        </div>
      </div>
    </div>
  );
}

function ReviewRow({
  label,
  detail,
  onChange,
  children,
}: {
  label: string;
  detail?: string;
  onChange(): void;
  children: ReactNode;
}) {
  return (
    <div className="pm-wizard__row">
      <dt>{label}</dt>
      <dd>
        <span>{children}</span>
        {detail && <span className="pm-wizard__quiet">{detail}</span>}
      </dd>
      <div className="pm-wizard__row-change">
        <Button variant="link" size="sm" aria-label={`Change ${label}`} onClick={onChange}>
          Change
        </Button>
      </div>
    </div>
  );
}
