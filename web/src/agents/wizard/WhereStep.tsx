// "Where does it run?": the computer, the runtime and model, the ACP agent, and the folder.
import type { AcpCommand, AgentRuntime } from "../admin/types";
import { gatewayInfo } from "../admin/types";
import type { Gateway } from "../../lib/api/types";
import { Banner, Choices, Field, Select, useFieldControl } from "../../ui";
import type { DraftErrors } from "../draft";
import {
  AcpPicker,
  FolderField,
  ModelField,
  RuntimeField,
  chosenAcpAgent,
  defaultFolder,
  foundAcpAgents,
  platformWord,
  runtimeEntry,
} from "../runsOn";
import type { WizardForm } from "./form";
import { isolated } from "../../lib/bidi";

export interface WhereStepProps {
  form: WizardForm;
  handle: string;
  errors: DraftErrors;
  computers: readonly Gateway[];
  hasAcp: boolean;
  /** The viewer's first name. */
  ownerName: string;
  onComputer(computer: Gateway): void;
  onRuntime(runtime: AgentRuntime): void;
  onModel(model: string): void;
  onAcp(acp: AcpCommand): void;
  onFolder(folder: WizardForm["folder"]): void;
  onWorkdir(workdir: string): void;
}

function ComputerSelect({
  computers,
  value,
  onChange,
}: {
  computers: readonly Gateway[];
  value: string | null;
  onChange(id: string): void;
}) {
  const control = useFieldControl();
  return (
    <Select
      id={control.id}
      aria-invalid={!!control["aria-invalid"]}
      options={computers.map((c) => ({
        value: c.id,
        label: isolated`${c.name}${c.online ? "" : " (offline)"}`,
      }))}
      value={value ?? undefined}
      placeholder="Choose a computer…"
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

export function WhereStep(props: WhereStepProps) {
  const { form, computers, errors } = props;
  const computer = computers.find((c) => c.id === form.gatewayId);
  const info = computer ? gatewayInfo(computer) : null;
  const name = computer?.name ?? "";
  const found = foundAcpAgents(info);
  const modelSource =
    form.runtime === "acp"
      ? found[chosenAcpAgent(form.acp, found)]
      : runtimeEntry(info, form.runtime);
  const computerHint = !computers.length
    ? "You have no computers yet: it won't run until it has one."
    : computer && !computer.online
      ? isolated`${computer.name} is offline. Requests wait until it's back.`
      : "Only your own computers are listed.";
  return (
    <div className="pm-wizard__step">
      <h3>Where does it run?</h3>
      {computers.length ? (
        <Field label="Computer" hint={computerHint} error={errors.computer}>
          <ComputerSelect
            computers={computers}
            value={form.gatewayId}
            onChange={(id) => {
              const picked = computers.find((c) => c.id === id);
              if (picked) props.onComputer(picked);
            }}
          />
        </Field>
      ) : (
        <div className="pm-field">
          <span className="pm-field__label">Computer</span>
          <p className="pm-field__hint">{computerHint}</p>
        </div>
      )}
      <RuntimeField
        value={form.runtime}
        onChange={props.onRuntime}
        info={info}
        computerName={name}
        hasAcp={props.hasAcp}
      />
      {form.runtime === "acp" && (
        <AcpPicker
          value={form.acp}
          onChange={props.onAcp}
          found={found}
          computerName={computer ? name : null}
          isOwner
          ownerName={props.ownerName}
          computerWord={platformWord(info?.platform ?? null)}
        />
      )}
      <ModelField
        value={form.model}
        onChange={props.onModel}
        runtime={form.runtime}
        source={modelSource}
      />
      <Choices
        legend="Folder"
        className="pm-wizard__folders"
        value={form.folder}
        onChange={(id) => props.onFolder(id === "chosen" ? "chosen" : "own")}
        options={[
          {
            id: "own",
            label: "Its own folder",
            detail: <code>{defaultFolder(info, props.handle || "its-handle")}</code>,
          },
          {
            id: "chosen",
            label: "A folder you choose",
            detail: "Say, the repository it should work in.",
          },
        ]}
      />
      {form.folder === "chosen" && (
        <FolderField
          value={form.workdir}
          onChange={props.onWorkdir}
          info={info}
          placeholder="~/code/api"
        />
      )}
      {errors.general && <Banner tone="danger">{errors.general}</Banner>}
    </div>
  );
}
