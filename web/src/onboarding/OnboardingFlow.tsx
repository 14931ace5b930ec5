import { useMemo, useRef, useState, type ReactNode } from "react";
import { Button, Icon, useWidth } from "../ui";
import { createApi } from "../lib/api/client";
import { useSession } from "../lib/accounts/session";
import { inDesktopShell } from "../lib/native";
import { createGatewayNative, machineWord, type GatewayNative } from "../computers";
import { DragStrip, Wordmark } from "../auth/AuthFrame";
import { SignOutDialog } from "../auth/SignOutDialog";
import { randomPortrait } from "./AgentPortraitPicker";
import {
  advance,
  canOpenStep,
  leftButton,
  NARROW_WIDTH,
  startPosition,
  STEPS,
  type StepPosition,
} from "./flow";
import type { StepProps } from "./parts";
import { Preview } from "./Preview";
import { initialFlowState, joinedWorkspace, type FlowState } from "./state";
import { StepAgent } from "./StepAgent";
import { StepComputer } from "./StepComputer";
import { StepTeammates } from "./StepTeammates";
import { StepTry } from "./StepTry";
import { StepWorkspace } from "./StepWorkspace";
import { StepYou } from "./StepYou";
import "./onboarding.css";

/** Assumed until the frame has been measured. */
const ASSUMED_WIDTH = 1200;

export interface OnboardingFlowProps {
  /** Why onboarding is open ({from}). */
  from: string | null;
  /** The native side; the desktop shell's by default. */
  native?: Pick<GatewayNative, "connect" | "claudeWhere" | "windowsShell">;
  inShell?: boolean;
  userAgent?: string;
}

/** The full-window flow before a workspace opens: six steps beside a live preview. */
export function OnboardingFlow({
  from,
  native,
  inShell = inDesktopShell,
  userAgent = typeof navigator === "undefined" ? "" : navigator.userAgent,
}: OnboardingFlowProps) {
  const session = useSession();
  const machine = machineWord(userAgent);
  const hasWorkspaces = (session.me?.workspaces.length ?? 0) > 0;
  const [position, setPosition] = useState<StepPosition>(() => startPosition(from, hasWorkspaces));
  const [state, setState] = useState<FlowState>(() =>
    initialFlowState(session.me, machine, { portraitId: randomPortrait() }),
  );
  const [signingOut, setSigningOut] = useState(false);
  const gatewayNative = useMemo(() => native ?? createGatewayNative(), [native]);
  const frame = useRef<HTMLDivElement>(null);
  const narrow = useWidth(frame, () => ASSUMED_WIDTH) < NARROW_WIDTH;

  const account = session.account;
  const ws = joinedWorkspace(state.joined);
  const wsId = ws?.id ?? null;
  const wsApi = useMemo(
    () => (account && wsId ? createApi(account.server, account.token, wsId) : null),
    [account, wsId],
  );

  if (!session.api) return null;

  const update: StepProps["update"] = (patch) =>
    setState((s) => ({ ...s, ...(typeof patch === "function" ? patch(s) : patch) }));
  // Bound to the step shown now: a step's answer may arrive after the user moved elsewhere.
  const shownStep = position.step;
  const next = () => setPosition((p) => advance(p, shownStep));
  const finish = (workspaceId: string | null) => session.finishOnboarding(workspaceId);
  const joined = !!state.joined;

  const which = leftButton({ from, step: position.step, joined, hasWorkspaces });
  let left: ReactNode;
  if (which === "cancel") {
    left = (
      <Button variant="ghost" onClick={() => finish(null)}>
        Cancel
      </Button>
    );
  } else if (which === "back") {
    left = (
      <Button
        variant="ghost"
        icon="arrow-left"
        onClick={() => setPosition((p) => ({ ...p, step: p.step - 1 }))}
      >
        Back
      </Button>
    );
  } else {
    left = (
      <Button variant="ghost" icon="log-out" onClick={() => setSigningOut(true)}>
        Sign out
      </Button>
    );
  }

  const props: StepProps = { state, update, next, finish, api: session.api, wsApi, left };
  const id = STEPS[position.step]!.id;
  let body: ReactNode;
  switch (id) {
    case "you":
      body = <StepYou {...props} machine={machine} />;
      break;
    case "space":
      body = <StepWorkspace {...props} />;
      break;
    case "team":
      body = <StepTeammates {...props} />;
      break;
    case "computer":
      body = <StepComputer {...props} native={gatewayNative} inShell={inShell} machine={machine} />;
      break;
    case "agent":
      body = <StepAgent {...props} />;
      break;
    case "try":
      // Without an agent, the agent step shows again.
      body = state.agent ? <StepTry {...props} /> : <StepAgent {...props} />;
      break;
  }

  return (
    <div
      ref={frame}
      className="pm-onb"
      role="region"
      aria-label="Onboarding"
      data-narrow={narrow ? "1" : undefined}
    >
      <DragStrip />
      <div className="pm-onb__columns">
        {!narrow && (
          <aside className="pm-onb__side">
            <Wordmark size={22} />
            <nav aria-label="Steps">
              <ol className="pm-onb__steps">
                {STEPS.map((step, i) => {
                  const done = position.done[i];
                  return (
                    <li key={step.id}>
                      <button
                        type="button"
                        className="pm-onb__step-link"
                        aria-current={i === position.step ? "step" : undefined}
                        data-done={done ? "1" : undefined}
                        disabled={!canOpenStep(i, position, joined)}
                        onClick={() => setPosition((p) => ({ ...p, step: i }))}
                      >
                        <span className="pm-onb__step-mark" aria-hidden>
                          {done ? <Icon name="check" size={12} /> : i + 1}
                        </span>
                        <span>
                          <span className="pm-onb__step-label">{step.label}</span>
                          <span className="pm-onb__step-hint">{step.hint}</span>
                        </span>
                      </button>
                    </li>
                  );
                })}
              </ol>
            </nav>
            <Preview state={state} step={position.step} />
          </aside>
        )}
        <main className="pm-onb__main">
          {narrow && (
            <div className="pm-onb__progress">
              <span>
                Step {position.step + 1} of {STEPS.length}
              </span>
              <div
                className="pm-onb__bar"
                role="progressbar"
                aria-label="Onboarding progress"
                aria-valuemin={1}
                aria-valuemax={STEPS.length}
                aria-valuenow={position.step + 1}
              >
                <span style={{ width: `${((position.step + 1) / STEPS.length) * 100}%` }} />
              </div>
            </div>
          )}
          <div className="pm-onb__content" key={id}>
            {body}
          </div>
        </main>
      </div>
      {signingOut && <SignOutDialog onClose={() => setSigningOut(false)} />}
    </div>
  );
}
