import { useEffect, useId, useMemo, useRef, useState, type ReactNode } from "react";
import type { Appearance } from "../../../lib/api/portraits";
import { useWorkspace } from "../../../lib/live";
import { AgentPortraitPicker, randomPortrait } from "../../../onboarding";
import { Banner, Button, Field, Icon, Select, TextInput, useToast } from "../../../ui";
import { suggestedHandle } from "../../admin/handle";
import type { PremadeFlowProps } from "../registry";
import { DEFAULT_LOOK_MINUTES, LOOK_INTERVALS } from "./askers";
import { AskersChooser, useAskersSummary } from "./AskersChooser";
import { ComputerField } from "../ComputerField";
import { CREATE_FAILED, useReportersClient, type AskersFields } from "./client";
import { FixedAccessRows } from "./FixedAccessRows";
import { FolderEditor } from "./FolderEditor";
import { checkFolders, emptyRow } from "./folders";
import {
  computerHint,
  SETUP_STEPS,
  setupBody,
  viewerComputers,
  whatProblem,
  whoProblem,
} from "./setup";
import "./reporters.css";

type StepIndex = 0 | 1 | 2;

// Escape belongs to an open menu, dialog or date pop-over first.
const ESCAPE_TAKEN =
  ".pm-select-menu, .pm-date-pop, .pm-modal-scrim, [aria-modal='true'], .pm-popover";

/** "New status reporter": what it reports on, who can ask, then review and create. */
export function ReporterSetup({ onNavigate, onCancel }: PremadeFlowProps) {
  const ws = useWorkspace();
  const client = useReportersClient();
  const toast = useToast();

  const [step, setStep] = useState<StepIndex>(0);
  const [appearance, setAppearance] = useState<Appearance>(() => ({
    portraitId: randomPortrait(),
  }));
  const [name, setName] = useState("Status");
  // Until one is picked, the viewer's first computer, as soon as the computers are known.
  const [picked, setPicked] = useState<string | null | undefined>(undefined);
  const [rows, setRows] = useState(() => [emptyRow("TODO.md")]);
  const [askers, setAskers] = useState<AskersFields>({
    askers: "people",
    askerMembers: [],
    askerRooms: [],
  });
  const [minutes, setMinutes] = useState(DEFAULT_LOOK_MINUTES);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const errorRef = useRef<HTMLDivElement>(null);

  const computers = viewerComputers(ws.state.gateways.values(), ws.me?.id);
  const computer = picked === undefined ? computers[0] : computers.find((g) => g.id === picked);
  const gatewayId = computer?.id ?? null;
  const handles = useMemo(
    () => [...ws.state.members.values()].map((m) => m.handle ?? "").filter(Boolean),
    [ws.state.members],
  );
  const trimmed = name.trim();
  const handle = trimmed ? suggestedHandle(trimmed, handles) : "";
  const summary = useAskersSummary(askers);
  const values = { name, gatewayId, rows, askers, refreshMinutes: minutes };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented) return;
      if (document.querySelector(ESCAPE_TAKEN)) return;
      // Handled here, so Settings don't close as well.
      e.preventDefault();
      onCancel();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onCancel]);

  // The note sits above the step, out of sight of the button that raised it.
  useEffect(() => {
    if (error) errorRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [error]);

  const go = (to: StepIndex) => {
    setError(null);
    setStep(to);
  };

  const next = () => {
    setError(null);
    const problem = step === 0 ? whatProblem(values) : whoProblem(askers);
    if (problem) setError(problem);
    else go((step + 1) as StepIndex);
  };

  const create = async () => {
    if (!gatewayId || creating) return;
    setError(null);
    setCreating(true);
    try {
      const member = await client.create(setupBody({ ...values, gatewayId }));
      // The agent exists now: a portrait that can't be applied mustn't read as a failed creation.
      const shown = await ws.api.applyAgentAppearance(member, appearance).catch(() => member);
      ws.upsertMember(shown);
      toast(`Created ${shown.displayName || trimmed}`);
      onNavigate({ tab: "agents", agentId: member.id, agentTab: "reporting" });
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : CREATE_FAILED);
    } finally {
      setCreating(false);
    }
  };

  const interval = (
    <Field
      label="Looks at your folders"
      hint="So it can still answer, from its last look, while your computer is offline."
    >
      <Select
        aria-label="Looks at your folders"
        options={LOOK_INTERVALS.map((i) => ({ value: String(i.minutes), label: i.label }))}
        value={String(minutes)}
        onChange={(e) => setMinutes(Number(e.target.value))}
      />
    </Field>
  );

  const projects = checkFolders(rows).projects;

  return (
    <div className="pm-reporter-setup">
      <header className="pm-reporter-setup__head">
        <h2 className="pm-reporter-setup__title">New status reporter</h2>
        <ol className="pm-reporter-setup__steps">
          {SETUP_STEPS.map((title, i) => {
            const state = i < step ? "done" : i === step ? "current" : "todo";
            return (
              <li
                key={title}
                className="pm-reporter-setup__step"
                data-state={state}
                aria-current={state === "current" ? "step" : undefined}
              >
                <span className="pm-reporter-setup__number" aria-hidden>
                  {state === "done" ? <Icon name="check" size={12} /> : i + 1}
                </span>
                {title}
              </li>
            );
          })}
        </ol>
        <Button variant="ghost" size="sm" onClick={onCancel}>
          Cancel
        </Button>
      </header>

      {error && (
        <div ref={errorRef}>
          <Banner tone="danger">{error}</Banner>
        </div>
      )}

      {step === 0 && (
        <div className="pm-reporter-setup__body">
          <AgentPortraitPicker
            value={appearance}
            onChange={setAppearance}
            canStoreFiles={ws.capabilities.files === true}
          />
          <div>
            <h3 className="pm-reporter-setup__question">What does it report on?</h3>
            <p className="pm-reporter-setup__lead">
              Teammates ask it how your work is going when you're away or busy. It reads only these
              folders, read-only, and answers with summaries.
            </p>
          </div>
          <Field label="Name">
            <TextInput
              value={name}
              placeholder="Status"
              autoFocus
              onChange={(e) => setName(e.target.value)}
            />
          </Field>
          {handle && <p className="pm-reporter-setup__handle">People ask it as @{handle}</p>}
          <ComputerField
            computers={computers}
            value={gatewayId}
            hint={computerHint(computers, computer)}
            onPick={setPicked}
          />
          <Group
            title="Folders"
            lead="A project's folder each, and the notes files in it you keep your to-dos in. It shares their task items, not the rest."
          >
            <FolderEditor rows={rows} onChange={setRows} computer={computer} />
          </Group>
        </div>
      )}

      {step === 1 && (
        <div className="pm-reporter-setup__body">
          <h3 className="pm-reporter-setup__question">Who can ask it?</h3>
          <AskersChooser value={askers} onChange={setAskers} ownerId={ws.me?.id} />
          {interval}
        </div>
      )}

      {step === 2 && (
        <div className="pm-reporter-setup__body">
          <h3 className="pm-reporter-setup__question">Ready to create {trimmed}?</h3>
          <dl className="pm-reporter-review">
            <ReviewRow label="Who" onChange={() => go(0)}>
              {trimmed} <code>@{handle}</code>
            </ReviewRow>
            <ReviewRow
              label="Reports on"
              detail={projects.map((p, i) => (
                <code key={i} className="pm-reporter-review__path">
                  {p.path}
                </code>
              ))}
              onChange={() => go(0)}
            >
              {projects.map((p) => p.name).join(", ")}
            </ReviewRow>
            <ReviewRow label="Runs on" detail="Claude Code, read-only" onChange={() => go(0)}>
              {computer?.name ?? "—"}
            </ReviewRow>
            <ReviewRow
              label="Who can ask"
              detail="And you. You see every question and answer."
              onChange={() => go(1)}
            >
              {summary}
            </ReviewRow>
          </dl>
          <Group
            title="Fixed, and can't be loosened"
            lead="Its access isn't a setting: no rules, tools or sharing change it."
          >
            <FixedAccessRows />
          </Group>
        </div>
      )}

      <footer className="pm-reporter-setup__foot">
        {step > 0 && (
          <Button variant="secondary" onClick={() => go((step - 1) as StepIndex)}>
            Back
          </Button>
        )}
        {step < 2 ? (
          <Button iconRight="arrow-right" onClick={next}>
            Next
          </Button>
        ) : (
          <Button disabled={creating} onClick={() => void create()}>
            {creating ? "Creating…" : "Create status reporter"}
          </Button>
        )}
      </footer>
    </div>
  );
}

function Group({ title, lead, children }: { title: string; lead: string; children: ReactNode }) {
  const titleId = useId();
  return (
    <section className="pm-reporter-setup__group" aria-labelledby={titleId}>
      <h4 id={titleId} className="pm-reporter-setup__group-title">
        {title}
      </h4>
      <p className="pm-reporter-setup__lead">{lead}</p>
      {children}
    </section>
  );
}

function ReviewRow({
  label,
  detail,
  onChange,
  children,
}: {
  label: string;
  detail?: ReactNode;
  onChange(): void;
  children: ReactNode;
}) {
  return (
    <div className="pm-reporter-review__row">
      <dt className="pm-reporter-review__label">{label}</dt>
      <dd className="pm-reporter-review__value">
        <div>{children}</div>
        {detail && <div className="pm-reporter-review__detail">{detail}</div>}
      </dd>
      <dd className="pm-reporter-review__change">
        <Button variant="ghost" size="sm" onClick={onChange}>
          Change
        </Button>
      </dd>
    </div>
  );
}
