// The fields of where an agent runs, controlled by whoever holds the values: the Runs on
// section (from the agent's draft) and the new-agent wizard (from its form).
import { AgentFolderField } from "../../computers";
import { Choices, Field, Select, useFieldControl, type SelectProps } from "../../ui";
import type {
  AcpAgentFound,
  AgentRuntime,
  GatewayInfo,
  RuntimeEntry,
  SessionMode,
} from "../admin/types";
import {
  folderHint,
  modelOptions,
  runtimeHint,
  runtimeOptions,
  sessionModeOptions,
} from "./options";

/** A Select named by the Field around it. */
export function FieldSelect(props: SelectProps) {
  const { id, "aria-invalid": invalid } = useFieldControl();
  return <Select id={id} aria-invalid={invalid} {...props} />;
}

export interface RuntimeFieldProps {
  value: AgentRuntime;
  onChange(runtime: AgentRuntime): void;
  /** What the chosen computer reports; null when there is no computer. */
  info: GatewayInfo | null;
  computerName: string;
  /** The workspace has the `acp` feature. */
  hasAcp: boolean;
  /** The runtime the agent has now: offered even when its computer lacks it. */
  current?: AgentRuntime;
}

/** "Runs with": the runtimes the computer has. */
export function RuntimeField({
  value,
  onChange,
  info,
  computerName,
  hasAcp,
  current = value,
}: RuntimeFieldProps) {
  return (
    <Field label="Runs with" hint={runtimeHint(info, value, computerName)}>
      <FieldSelect
        options={runtimeOptions(info, current, hasAcp, computerName)}
        value={value}
        onChange={(e) => onChange(e.target.value as AgentRuntime)}
      />
    </Field>
  );
}

export interface ModelFieldProps {
  value: string;
  onChange(model: string): void;
  runtime: AgentRuntime;
  /** The computer's entry for the runtime (Codex), or the chosen ACP agent (ACP). */
  source?: RuntimeEntry | AcpAgentFound | null;
}

export function ModelField({ value, onChange, runtime, source }: ModelFieldProps) {
  return (
    <Field label="Model">
      <FieldSelect
        options={modelOptions(runtime, value, source)}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
    </Field>
  );
}

export interface SessionModeFieldProps {
  value: SessionMode;
  onChange(mode: SessionMode): void;
  runtime: AgentRuntime;
  /** The computer's entry for the runtime: Codex says there whether it can show sessions. */
  entry?: RuntimeEntry | null;
}

/** "Each request": headless or a session its owner can watch. */
export function SessionModeField({ value, onChange, runtime, entry }: SessionModeFieldProps) {
  const options = sessionModeOptions(runtime, entry).map((o) => ({
    id: o.value,
    label: o.label,
    detail: o.detail,
    disabled: o.disabled,
  }));
  return (
    <Choices
      legend="Each request"
      className="pm-runs-on__modes"
      options={options}
      value={value}
      onChange={(id) => onChange(id as SessionMode)}
    />
  );
}

export interface FolderFieldProps {
  value: string;
  onChange(folder: string): void;
  /** What the chosen computer reports; its host name decides whether "Choose…" is offered. */
  info: GatewayInfo | null;
  /** Shown under the field instead of where an empty folder puts it; null for nothing. */
  hint?: string | null;
  label?: string;
  placeholder?: string;
}

/** The folder it works in, with the native picker when it runs on this computer. */
export function FolderField({ value, onChange, info, hint, label, placeholder }: FolderFieldProps) {
  return (
    <div className="pm-runs-on__folder">
      <AgentFolderField
        label={label}
        placeholder={placeholder}
        value={value}
        onChange={onChange}
        computerHost={info?.hostname ?? null}
      />
      {hint !== null && <p className="pm-field__hint">{hint ?? folderHint(info)}</p>}
    </div>
  );
}
