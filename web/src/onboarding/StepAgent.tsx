import { useState } from "react";
import { Field, Icon, MentionChip, TextArea, TextInput } from "../ui";
import { errorText } from "../lib/api/errors";
import { AgentPortraitPicker } from "./AgentPortraitPicker";
import {
  accessLabel,
  modelLabel,
  TEMPLATES,
  templatePurpose,
  templateTitle,
  type AgentTemplate,
} from "./flow";
import { StepFooter, StepHead, type StepProps } from "./parts";
import { joinedWorkspace } from "./state";
import { isolated } from "../lib/bidi";

function facts(access: unknown, model: unknown): string {
  return [accessLabel(access as string), modelLabel(model as string)].filter(Boolean).join(" · ");
}

export function StepAgent({ state, update, next, finish, wsApi, left }: StepProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ws = joinedWorkspace(state.joined);
  const name = state.agentName.trim();
  const computerName = state.connected?.name ?? state.computer?.gateway.name ?? null;

  const pickTemplate = (template: AgentTemplate) =>
    update({ template, agentName: template.name, instructions: template.instructions });

  const create = async () => {
    const template = state.template;
    if (!wsApi || !template || !name) return;
    setBusy(true);
    setError(null);
    try {
      const agent = await wsApi.createAgent(
        {
          name,
          purpose: template.purpose,
          instructions: state.instructions,
          gatewayId: state.connected?.id ?? state.computer?.gateway.id ?? null,
          workdir: state.workdir.trim(),
          accessLevel: template.access,
          model: template.model,
          sessionMode: "headless",
        },
        state.agentAppearance,
      );
      update({ agent });
      next();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  if (state.agent) {
    const agent = state.agent;
    const info = (agent.agent ?? {}) as Record<string, unknown>;
    return (
      <div className="pm-onb__step">
        <StepHead title={`${agent.displayName} is ready.`} />
        <div className="pm-onb__done-card" role="status">
          <Icon name="circle-check" size={20} />
          <div>
            <MentionChip kind="agent" handle={agent.handle ?? ""} />
            <p>
              {computerName
                ? `Runs on ${computerName}.`
                : "Starts working once you connect a computer."}
            </p>
            <p className="pm-onb__note">
              {facts(
                info.accessLevel ?? state.template?.access,
                info.model ?? state.template?.model,
              )}
            </p>
          </div>
        </div>
        <StepFooter left={left} submit={{ onClick: next }} />
      </div>
    );
  }

  const shown = name || "It";
  const template = state.template;
  return (
    <div className="pm-onb__step">
      <StepHead
        title="Pick a starting point."
        lead="You can change everything later. Read only is a safe first choice."
      />
      <div className="pm-onb__templates" role="radiogroup" aria-label="Starting point">
        {TEMPLATES.map((t) => (
          <button
            key={t.id}
            type="button"
            role="radio"
            aria-checked={template?.id === t.id}
            className="pm-onb__template"
            onClick={() => pickTemplate(t)}
          >
            <Icon name={t.icon} size={18} />
            <strong>{templateTitle(t)}</strong>
            <span className="pm-onb__template-purpose">{templatePurpose(t)}</span>
            <span className="pm-onb__template-blurb">{t.blurb}</span>
            <span className="pm-onb__note">{facts(t.access, t.model)}</span>
          </button>
        ))}
      </div>
      {template && (
        <div className="pm-onb__agent-form">
          <Field label="Name">
            <TextInput
              value={state.agentName}
              placeholder="Researcher"
              maxLength={80}
              onChange={(e) => update({ agentName: e.target.value })}
            />
          </Field>
          <Field
            label="Folder it works in"
            hint="Leave empty to give it its own folder in ~/.pellmora/agents."
          >
            <TextInput
              mono
              value={state.workdir}
              placeholder={template.folder}
              spellCheck={false}
              onChange={(e) => update({ workdir: e.target.value })}
            />
          </Field>
          <Field label="Instructions" hint="It reads these at the start of every run.">
            <TextArea
              value={state.instructions}
              placeholder="What it's for, how it should work, what it should never do."
              onChange={(e) => update({ instructions: e.target.value })}
            />
          </Field>
          <AgentPortraitPicker
            value={state.agentAppearance}
            onChange={(agentAppearance) => update({ agentAppearance })}
            canStoreFiles={ws?.capabilities?.files === true}
          />
          {!state.connected && (
            <p className="pm-onb__note">
              {state.computer
                ? isolated`${shown} starts working once ${state.computer.gateway.name} connects.`
                : `No computer is connected yet. ${shown} starts working once you connect one in Settings.`}
            </p>
          )}
        </div>
      )}
      <StepFooter
        left={left}
        error={error}
        skip={{ label: "Skip", onClick: () => finish(ws?.id ?? null) }}
        submit={{
          label: name ? `Create ${name}` : "Create agent",
          disabled: !template || !name || !wsApi,
          busy,
          onClick: () => void create(),
        }}
      />
    </div>
  );
}
