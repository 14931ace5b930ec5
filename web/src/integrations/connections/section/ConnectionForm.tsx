// The connection form: a template's fields, a web API, or an MCP server by hand. What is typed
// stays in the draft the section holds in memory; secret inputs are password fields.
import { useState, type FormEvent } from "react";
import { openLink } from "../../../desktop";
import { Banner, Button, Choices, Field, TextArea, TextInput } from "../../../ui";
import type { TextInputProps } from "../../../ui/fields";
import { PairsEditor } from "../../../agents/tools/PairsEditor";
import {
  DESCRIPTION_MAX,
  connectionName,
  draftReady,
  fieldRequired,
  type Draft,
} from "../definition";
import { connectionTarget, webAddress } from "../rules";
import type { Template, TemplateField, Transport } from "../types";

export const HOW_IT_RUNS: readonly { id: Transport; label: string }[] = [
  { id: "stdio", label: "A command on the agent's computer" },
  { id: "http", label: "A URL (streamable HTTP)" },
  { id: "sse", label: "A URL (SSE, older servers)" },
];

const NOTHING_RUNS =
  " Nothing runs anywhere until you grant it, and on someone else's computer only once they allow it.";

export interface ConnectionFormProps {
  draft: Draft;
  onChange(draft: Draft): void;
  template: Template | null;
  title: string;
  /** A new connection, rather than an edit. */
  adding: boolean;
  /** Resolves true once saved. */
  onSubmit(): Promise<boolean>;
  onCancel(): void;
}

export function ConnectionForm(props: ConnectionFormProps) {
  const { draft, onChange, template, title, adding, onSubmit, onCancel } = props;
  const [saving, setSaving] = useState(false);
  const set = (change: Partial<Draft>) => onChange({ ...draft, ...change });
  const ready = draftReady(draft, template) && !saving;
  const api = !template && draft.kind === "api";
  const docs = webAddress(template?.docsUrl);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!ready) return;
    setSaving(true);
    try {
      await onSubmit();
    } finally {
      setSaving(false);
    }
  };

  return (
    <form
      className="pm-conn-form"
      aria-label={title}
      autoComplete="off"
      onSubmit={(e) => void submit(e)}
    >
      <div className="pm-conn-form__head">
        <h4 className="pm-conn-form__title">{title}</h4>
        {docs && (
          <Button
            size="sm"
            variant="ghost"
            iconRight="external-link"
            onClick={() => openLink(docs)}
          >
            About it
          </Button>
        )}
      </div>
      <Field
        label="Name"
        hint={
          api ? (
            <>
              Agents call it by this name: call_api with connection <code>"name"</code>.
            </>
          ) : (
            "Its tools show as mcp__name__…"
          )
        }
      >
        <CodeInput
          required
          placeholder={api ? "billing" : "linear"}
          value={draft.name}
          onChange={(e) => set({ name: connectionName(e.target.value) })}
        />
      </Field>
      <Field label="What it's for" hint="Agents read this, to know when to use it.">
        <TextInput
          maxLength={DESCRIPTION_MAX}
          placeholder="Our issue tracker"
          value={draft.description}
          onChange={(e) => set({ description: e.target.value })}
        />
      </Field>
      {template ? (
        <TemplateFields draft={draft} set={set} template={template} />
      ) : api ? (
        <ApiFields draft={draft} set={set} />
      ) : (
        <McpFields draft={draft} set={set} />
      )}
      <div className="pm-conn-form__actions">
        <Button variant="ghost" size="sm" onClick={onCancel} disabled={saving}>
          Cancel
        </Button>
        <Button size="sm" type="submit" disabled={!ready} aria-busy={saving || undefined}>
          {saving ? "Saving…" : adding ? "Add connection" : "Save"}
        </Button>
      </div>
    </form>
  );
}

/** A field typed as code: monospace, never corrected or filled in. */
function CodeInput(props: TextInputProps) {
  return <TextInput mono autoComplete="off" spellCheck={false} {...props} />;
}

function HeadersEditor({ draft, set }: PartProps) {
  return (
    <PairsEditor
      legend="Headers"
      noun="header"
      namePlaceholder="Authorization"
      rows={draft.headers}
      onChange={(headers) => set({ headers })}
    />
  );
}

interface PartProps {
  draft: Draft;
  set(change: Partial<Draft>): void;
}

function SecretField({ field, draft, set }: PartProps & { field: TemplateField }) {
  const saved = draft.saved.includes(field.key);
  return (
    <Field label={`${field.label}${field.optional ? " (optional)" : ""}`} hint={field.hint}>
      <TextInput
        mono
        type="password"
        // Browsers fill saved passwords into fields marked only "off".
        autoComplete="new-password"
        spellCheck={false}
        required={fieldRequired(field, draft.saved)}
        placeholder={saved ? "Saved: type to replace" : field.placeholder}
        value={draft.fields[field.key] ?? ""}
        onChange={(e) => set({ fields: { ...draft.fields, [field.key]: e.target.value } })}
      />
    </Field>
  );
}

function TemplateFields({ draft, set, template }: PartProps & { template: Template }) {
  const command = template.transport === "stdio";
  const target = connectionTarget({
    transport: template.transport,
    command: template.command ?? "",
    args: template.args ?? [],
    url: template.url ?? "",
  });
  const notes = [template.installs, template.setup].filter(Boolean).join(" ");
  const warning = command ? notes + NOTHING_RUNS : notes;
  return (
    <>
      <div className="pm-conn-form__target">
        <span className="pm-field__label">{command ? "Runs" : "Connects to"}</span>
        <code>{target}</code>
      </div>
      {template.argsHint && (
        <Field label="Arguments" hint={template.argsHint}>
          <TextArea
            className="pm-input--mono"
            rows={2}
            autoComplete="off"
            spellCheck={false}
            value={draft.extraArgs}
            onChange={(e) => set({ extraArgs: e.target.value })}
          />
        </Field>
      )}
      {[...(template.env ?? []), ...(template.headers ?? [])].map((field) => (
        <SecretField key={field.key} field={field} draft={draft} set={set} />
      ))}
      {warning.trim() && <Banner tone="warning">{warning.trim()}</Banner>}
    </>
  );
}

function ApiFields({ draft, set }: PartProps) {
  return (
    <>
      <Field label="Base URL" hint="Agents give a path under it; requests never go anywhere else.">
        <CodeInput
          required
          type="url"
          placeholder="https://api.example.com/v1"
          value={draft.url}
          onChange={(e) => set({ url: e.target.value })}
        />
      </Field>
      <HeadersEditor draft={draft} set={set} />
      <p className="pm-conn-form__note">
        Its keys stay on the Pellmora server: agents call it with call_api, the server adds them,
        and blanks them out of answers.
      </p>
    </>
  );
}

function McpFields({ draft, set }: PartProps) {
  const command = draft.transport === "stdio";
  return (
    <>
      <Choices
        legend="How it runs"
        options={HOW_IT_RUNS}
        value={draft.transport}
        onChange={(id) => set({ transport: id as Transport })}
      />
      {command ? (
        <>
          <Field label="Command">
            <CodeInput
              required
              placeholder="npx"
              value={draft.command}
              onChange={(e) => set({ command: e.target.value })}
            />
          </Field>
          <Field
            label="Arguments"
            hint="One per line. Pin the package's version, so it can't change under you."
          >
            <TextArea
              className="pm-input--mono"
              rows={3}
              placeholder={"-y\n@acme/mcp-server@1.4.2"}
              autoComplete="off"
              spellCheck={false}
              value={draft.args}
              onChange={(e) => set({ args: e.target.value })}
            />
          </Field>
          <PairsEditor
            legend="Environment variables"
            noun="variable"
            namePlaceholder="API_KEY"
            rows={draft.env}
            onChange={(env) => set({ env })}
          />
        </>
      ) : (
        <>
          <Field label="URL">
            <CodeInput
              required
              type="url"
              placeholder="https://mcp.example.com/mcp"
              value={draft.url}
              onChange={(e) => set({ url: e.target.value })}
            />
          </Field>
          <HeadersEditor draft={draft} set={set} />
        </>
      )}
      <p className="pm-conn-form__note">
        Keys go in {command ? "variables" : "headers"}: encrypted, never shown again, and given only
        to the runs of agents it's granted to.{" "}
        {command
          ? "A command runs on each agent's own computer, once its owner allows it."
          : "The URL isn't kept secret."}
      </p>
    </>
  );
}
