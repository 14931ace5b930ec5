// The new-agent wizard's frame: its steps and checks, the computer's defaults, the setup call's
// form, and creating the agent.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { Appearance } from "../../lib/api/portraits";
import type { Gateway } from "../../lib/api/types";
import { errorText } from "../../lib/api/errors";
import { useWorkspace } from "../../lib/live";
import { randomPortrait } from "../../onboarding";
import { SectionHead, type SettingsTarget } from "../../settings";
import { Banner, Button, IconButton, Steps, useToast, usePopoutDocument } from "../../ui";
import { escapeIsTaken } from "../../ui/Modal";
import { abilitiesSentence, useCapabilities } from "../abilities";
import type { ComputerSetup } from "../admin/types";
import { mapAgentError } from "../admin/errors";
import { useChatClient } from "../chat/client";
import type { DraftErrors } from "../draft";
import type { PremadeJob } from "../premade";
import {
  STEPS,
  createBody,
  newWizardForm,
  ownComputers,
  stepErrors,
  stepOfErrors,
  takenHandles,
  withComputer,
  withDefaults,
  withPurpose,
  withRuntime,
  withTemplate,
  wizardHandle,
  type WizardForm,
  type WizardStep,
} from "./form";
import { Intro, Preview } from "./parts";
import { PurposeStep } from "./PurposeStep";
import { ReviewStep, reviewRows, templateName } from "./ReviewStep";
import { SetupCallBar, SetupCallBox } from "./SetupCallBox";
import { fill, formSummary, review, setupView } from "./setupCall";
import type { SetupForm } from "./setupCallHost";
import { WhereStep } from "./WhereStep";

export interface WizardProps {
  gatewayId?: string;
  onNavigate(target: SettingsTarget): void;
  onClose(): void;
  onOpenConversation?: (id: string) => void;
  /** The premade jobs offered instead. */
  premade: readonly PremadeJob[];
  /** A premade job was chosen instead. */
  onPremade(job: string): void;
  /** Kept out of sight (and out of Escape) while a premade flow shows. */
  hidden?: boolean;
}

const ORDER: readonly WizardStep[] = ["intro", "purpose", "where", "review"];

/** Escape belongs to an open select menu, date picker, menu or modal before the wizard. */
function escapeElsewhere(event: KeyboardEvent, doc: Document): boolean {
  return escapeIsTaken(event, doc) || !!doc.querySelector("[aria-modal='true'], [role='menu']");
}

const firstName = (name: string) => name.trim().split(/\s+/)[0] ?? "";

export function Wizard({
  gatewayId,
  onNavigate,
  onClose,
  onOpenConversation,
  premade,
  onPremade,
  hidden = false,
}: WizardProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const chats = useChatClient();
  const { doc, win } = usePopoutDocument();
  const catalogue = useCapabilities();
  const templates = catalogue?.templates ?? null;
  const { api, upsertMember, upsertConversation } = ws;
  const computers = useMemo(
    () => ownComputers(ws.state.gateways.values(), ws.me?.id),
    [ws.state.gateways, ws.me?.id],
  );
  const taken = useMemo(() => takenHandles(ws.state.members.values()), [ws.state.members]);

  // Someone without a computer starts at the intro; Back returns there only then.
  const [hadIntro] = useState(() => computers.length === 0);
  const [step, setStep] = useState<WizardStep>(hadIntro ? "intro" : "purpose");
  const [form, setForm] = useState(() => newWizardForm(computers, gatewayId));
  const [portrait, setPortrait] = useState<Appearance>(() => ({ portraitId: randomPortrait() }));
  const [errors, setErrors] = useState<DraftErrors>({});
  const [handleOpen, setHandleOpen] = useState(false);
  const [creating, setCreating] = useState<"agent" | "chat" | null>(null);
  const [flash, setFlash] = useState(0);

  // The setup call's tools run outside React's renders: they read and write the latest form.
  const formRef = useRef(form);
  const update = useCallback((change: (now: WizardForm) => WizardForm) => {
    const next = change(formRef.current);
    formRef.current = next;
    setForm(next);
  }, []);
  const latest = useRef({ computers, templates });
  useEffect(() => {
    latest.current = { computers, templates };
  }, [computers, templates]);

  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  }, [onClose]);
  useEffect(() => {
    if (hidden) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || escapeElsewhere(event, doc)) return;
      event.preventDefault();
      event.stopPropagation();
      closeRef.current();
    };
    win.addEventListener("keydown", onKey, true);
    return () => win.removeEventListener("keydown", onKey, true);
  }, [doc, win, hidden]);

  // The chosen computer's defaults for new agents; someone else's computer (403) has none.
  const chosenId = form.gatewayId;
  useEffect(() => {
    if (!chosenId) return;
    let live = true;
    api.computerSetup<ComputerSetup>(chosenId).then(
      (setup) => live && update((now) => withDefaults(now, chosenId, setup?.defaults ?? null)),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [api, chosenId, update]);

  const list = templates ?? [];
  const computer = computers.find((c) => c.id === form.gatewayId);
  const handle = wizardHandle(form, taken);
  const templateLabel = templateName(form.template, list);
  const hasComputers = computers.length > 0;

  const setupForm = useCallback(
    (): SetupForm => ({
      fill(args) {
        const { computers: theirs, templates: known } = latest.current;
        const answer = fill(args, formRef.current, theirs, known ?? []);
        update(() => answer.form);
        setErrors({});
        setStep((now) => (now === "intro" ? "purpose" : now));
        setFlash((n) => n + 1);
        return { form: formSummary(setupView(answer.form, theirs)), problems: answer.problems };
      },
      review() {
        const { computers: theirs } = latest.current;
        const answer = review(setupView(formRef.current, theirs), theirs.length > 0);
        if (answer.ready) setStep("review");
        return answer;
      },
    }),
    [update],
  );

  const clear = (...keys: (keyof DraftErrors)[]) =>
    setErrors((now) => {
      if (!keys.some((k) => now[k])) return now;
      const next = { ...now };
      for (const k of keys) delete next[k];
      return next;
    });

  const move = (to: WizardStep) => {
    setErrors({});
    setStep(to);
  };
  const at = ORDER.indexOf(step);
  const next = () => {
    const problems = stepErrors(step, form, hasComputers);
    if (Object.keys(problems).length) return setErrors(problems);
    move(ORDER[at + 1] ?? "review");
  };
  const back = () => move(ORDER[at - 1] ?? "purpose");

  const create = async (withChat: boolean) => {
    if (creating) return;
    for (const s of ["purpose", "where"] as const) {
      const problems = stepErrors(s, form, hasComputers);
      if (Object.keys(problems).length) {
        setErrors(problems);
        return setStep(s);
      }
    }
    const name = form.name.trim();
    setCreating(withChat ? "chat" : "agent");
    setErrors({});
    let agentId: string;
    try {
      const agent = await api.createAgent(createBody(form), portrait);
      upsertMember(agent);
      agentId = agent.id;
    } catch (error) {
      const mapped = mapAgentError(error);
      setErrors(mapped);
      setStep((now) => stepOfErrors(mapped) ?? now);
      setCreating(null);
      return;
    }
    toast(`Created ${name}`);
    const overview = { tab: "agents" as const, agentId, agentTab: "overview" };
    if (withChat && onOpenConversation) {
      try {
        const chat = ws.agentChat(agentId) ?? (await chats.open(agentId));
        upsertConversation(chat);
        onOpenConversation(chat.id);
        return;
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
      }
    }
    onNavigate(overview);
  };

  const rows = reviewRows({
    form,
    handle,
    computer,
    templateLabel,
    sentence: abilitiesSentence(form.name.trim() || "It", form, catalogue),
  });

  const content = (() => {
    switch (step) {
      case "intro":
        return (
          <Intro
            onUseThisComputer={() => onNavigate({ tab: "computers" })}
            onAddComputer={() => onNavigate({ tab: "computers", addComputer: true })}
            onWithout={() => move("purpose")}
          />
        );
      case "purpose":
        return (
          <PurposeStep
            form={form}
            handle={handle}
            errors={errors}
            portrait={portrait}
            onPortrait={setPortrait}
            canStoreFiles={ws.capabilities.files === true}
            onName={(name) => {
              update((now) => ({ ...now, name }));
              clear("name", "handle", "general");
            }}
            onHandle={(typed) => {
              update((now) => ({ ...now, handle: typed, handleTyped: true }));
              clear("name", "handle", "general");
            }}
            handleOpen={handleOpen}
            onOpenHandle={() => setHandleOpen(true)}
            onPurpose={(purpose) => update((now) => withPurpose(now, purpose, list))}
            templates={templates}
            onTemplate={(id) => update((now) => withTemplate(now, id, list))}
            defaultsName={
              form.defaultsFrom
                ? (computers.find((c) => c.id === form.defaultsFrom)?.name ?? null)
                : null
            }
            premade={premade}
            onPremade={onPremade}
            call={<SetupCallBox form={setupForm} />}
          />
        );
      case "where":
        return (
          <WhereStep
            form={form}
            handle={handle}
            errors={errors}
            computers={computers}
            hasAcp={(ws.capabilities.features ?? []).includes("acp")}
            ownerName={firstName(ws.me?.displayName ?? "")}
            onComputer={(picked: Gateway) => {
              update((now) => withComputer(now, picked));
              clear("computer");
            }}
            onRuntime={(runtime) => {
              update((now) => withRuntime(now, runtime, computer));
              clear("general");
            }}
            onModel={(model) => update((now) => ({ ...now, model }))}
            onAcp={(acp) => {
              update((now) => ({ ...now, acp }));
              clear("general");
            }}
            onFolder={(folder) => update((now) => ({ ...now, folder }))}
            onWorkdir={(workdir) => update((now) => ({ ...now, workdir }))}
          />
        );
      case "review":
        return <ReviewStep name={form.name} rows={rows} onChange={move} />;
    }
  })();

  const busy = creating !== null;
  return (
    <div className="pm-wizard" role="region" aria-label="New agent" hidden={hidden}>
      <SectionHead
        title="New agent"
        action={<IconButton icon="x" label="Close" onClick={onClose} />}
      />
      {step !== "intro" && (
        <div className="pm-wizard__steps">
          <Steps
            steps={STEPS.map((s, i) => ({
              title: s.title,
              state: i + 1 < at ? "done" : i + 1 === at ? "current" : "locked",
            }))}
          />
        </div>
      )}
      <div className="pm-wizard__body">
        <div className="pm-wizard__main" data-flash={flash % 2 ? "a" : flash ? "b" : undefined}>
          {step === "intro" && <SetupCallBox form={setupForm} />}
          {step !== "intro" && step !== "purpose" && <SetupCallBar />}
          {content}
          {step !== "where" && errors.general && <Banner tone="danger">{errors.general}</Banner>}
          {step !== "intro" && (
            <div className="pm-wizard__nav">
              {(step !== "purpose" || hadIntro) && (
                <Button variant="ghost" icon="arrow-left" disabled={busy} onClick={back}>
                  Back
                </Button>
              )}
              <span className="pm-wizard__spacer" />
              {step === "review" ? (
                <>
                  {onOpenConversation && (
                    <Button variant="secondary" disabled={busy} onClick={() => void create(true)}>
                      {creating === "chat" ? "Creating…" : "Create and open a private chat"}
                    </Button>
                  )}
                  <Button disabled={busy} onClick={() => void create(false)}>
                    {creating === "agent" ? "Creating…" : "Create agent"}
                  </Button>
                </>
              ) : (
                <Button
                  iconRight="arrow-right"
                  disabled={step === "purpose" && !form.name.trim()}
                  onClick={next}
                >
                  Next
                </Button>
              )}
            </div>
          )}
        </div>
        <Preview
          portrait={portrait}
          name={form.name}
          handle={handle}
          purpose={form.purpose}
          templateLabel={templateLabel}
          computerName={computer?.name ?? null}
        />
      </div>
    </div>
  );
}
