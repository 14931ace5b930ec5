// "What is it for?": portrait, name and handle, purpose, the template it starts as, and the
// premade agents.
import type { ReactNode } from "react";
import type { AgentTemplate } from "../../lib/api/client";
import type { Appearance } from "../../lib/api/portraits";
import { AgentPortraitPicker } from "../../onboarding";
import { Button, Field, Icon, TextInput } from "../../ui";
import { TemplateChoices } from "../abilities";
import type { DraftErrors } from "../draft";
import type { PremadeJob } from "../premade";
import type { WizardForm } from "./form";
import { suggestedTemplate } from "./suggest";
import { isolated } from "../../lib/bidi";

export interface PurposeStepProps {
  form: WizardForm;
  /** The handle it will have. */
  handle: string;
  errors: DraftErrors;
  portrait: Appearance;
  onPortrait(portrait: Appearance): void;
  canStoreFiles: boolean;
  onName(name: string): void;
  onHandle(handle: string): void;
  handleOpen: boolean;
  onOpenHandle(): void;
  onPurpose(purpose: string): void;
  /** Null while the catalogue loads. */
  templates: readonly AgentTemplate[] | null;
  onTemplate(id: string): void;
  /** The computer whose defaults for new agents apply. */
  defaultsName: string | null;
  premade: readonly PremadeJob[];
  onPremade(job: string): void;
  /** The setup call's box. */
  call?: ReactNode;
}

export function PurposeStep(props: PurposeStepProps) {
  const { form, handle, errors, templates } = props;
  const { premade } = props;
  return (
    <div className="pm-wizard__step">
      <h3>What is it for?</h3>
      {props.call}
      <AgentPortraitPicker
        value={props.portrait}
        onChange={props.onPortrait}
        canStoreFiles={props.canStoreFiles}
      />
      <Field label="Name" error={errors.name}>
        <TextInput
          value={form.name}
          placeholder="Builder"
          maxLength={80}
          autoComplete="off"
          onChange={(e) => props.onName(e.target.value)}
        />
      </Field>
      {props.handleOpen || errors.handle ? (
        <Field label="Handle" error={errors.handle}>
          <TextInput
            mono
            value={form.handleTyped ? form.handle : handle}
            spellCheck={false}
            autoComplete="off"
            onChange={(e) => props.onHandle(e.target.value.toLowerCase().replace(/^@+/, ""))}
          />
        </Field>
      ) : (
        handle && (
          <p className="pm-wizard__handle-line">
            <span>People mention it as @{handle}</span>
            <Button variant="link" size="sm" onClick={props.onOpenHandle}>
              Change
            </Button>
          </p>
        )
      )}
      <Field
        label="Purpose"
        hint="One or two words, shown next to it in lists. It also suggests where to start."
      >
        <TextInput
          value={form.purpose}
          placeholder="Fix bugs in our API"
          maxLength={40}
          onChange={(e) => props.onPurpose(e.target.value)}
        />
      </Field>
      {templates ? (
        <TemplateChoices
          templates={templates}
          value={form.template}
          onChange={props.onTemplate}
          legend="Starts as"
          sub={
            props.defaultsName
              ? isolated`${props.defaultsName}'s defaults for new agents.`
              : "You can fine-tune what it may do on its page."
          }
          suggested={suggestedTemplate(form.purpose)}
        />
      ) : (
        <p className="pm-wizard__note">Loading…</p>
      )}
      {premade.length > 0 && <PremadeList jobs={premade} onPick={props.onPremade} />}
    </div>
  );
}

function PremadeList({ jobs, onPick }: { jobs: readonly PremadeJob[]; onPick(job: string): void }) {
  return (
    <section className="pm-wizard__premade" aria-label="Or a premade agent">
      <h4>Or a premade agent</h4>
      <p className="pm-wizard__note">
        Made for one job, with what it can do fixed so it can't be loosened.
      </p>
      <div className="pm-wizard__choices">
        {jobs.map((job) => (
          <button
            key={job.job}
            type="button"
            className="pm-wizard__choice"
            onClick={() => onPick(job.job)}
          >
            <Icon name={job.icon} size={18} />
            <span>
              <strong>{job.label}</strong>
              <span>{job.description}</span>
            </span>
          </button>
        ))}
      </div>
    </section>
  );
}
