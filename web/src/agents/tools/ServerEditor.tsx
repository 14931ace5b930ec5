// The form for one of the agent's own MCP servers. Typed values live only in this form's
// state: they are sent once, never stored, logged or shown again.
import { useState, type FormEvent } from "react";
import { Button, Choices, Field, TextArea, TextInput } from "../../ui";
import { PairsEditor } from "./PairsEditor";
import { withUids } from "./pairs";
import type { McpServerBody, McpTransport } from "../clients/tools";
import { TRANSPORTS, secretsHint } from "./phrases";
import { serverBody, serverName, type ServerForm } from "./rules";

export interface ServerEditorProps {
  initial: ServerForm;
  /** Adding a new server, rather than editing a saved one. */
  adding: boolean;
  /** Resolves true once saved; the form closes then. */
  onSubmit(body: McpServerBody): Promise<boolean>;
  onCancel(): void;
}

export function ServerEditor({ initial, adding, onSubmit, onCancel }: ServerEditorProps) {
  const [form, setForm] = useState(() => ({
    ...initial,
    env: withUids(initial.env),
    headers: withUids(initial.headers),
  }));
  const [saving, setSaving] = useState(false);
  const stdio = form.transport === "stdio";
  const pairsKey = stdio ? "env" : "headers";
  const ready =
    !!form.name.trim() && (stdio ? !!form.command.trim() : !!form.url.trim()) && !saving;

  const set = (change: Partial<typeof form>) => setForm((now) => ({ ...now, ...change }));

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!ready) return;
    setSaving(true);
    try {
      if (await onSubmit(serverBody(form))) return;
    } finally {
      setSaving(false);
    }
  };

  return (
    <form
      className="pm-mcpform"
      aria-label={adding ? "New MCP server" : `Edit ${initial.name}`}
      autoComplete="off"
      onSubmit={(e) => void submit(e)}
    >
      <Field
        label="Name"
        hint="Lowercase letters, numbers, dashes and underscores. Its tools show as mcp__name__…"
      >
        <TextInput
          mono
          placeholder="linear"
          autoComplete="off"
          spellCheck={false}
          value={form.name}
          onChange={(e) => set({ name: serverName(e.target.value) })}
        />
      </Field>
      <Choices
        legend="How it runs"
        options={TRANSPORTS.map((t) => ({ id: t.id, label: t.label }))}
        value={form.transport}
        onChange={(id) => set({ transport: id as McpTransport })}
      />
      {stdio ? (
        <>
          <Field label="Command">
            <TextInput
              mono
              placeholder="npx"
              autoComplete="off"
              spellCheck={false}
              value={form.command}
              onChange={(e) => set({ command: e.target.value })}
            />
          </Field>
          <Field label="Arguments" hint="One per line.">
            <TextArea
              className="pm-input--mono"
              rows={3}
              placeholder={"-y\n@acme/mcp-server"}
              autoComplete="off"
              spellCheck={false}
              value={form.args}
              onChange={(e) => set({ args: e.target.value })}
            />
          </Field>
        </>
      ) : (
        <Field label="URL">
          <TextInput
            mono
            type="url"
            placeholder="https://mcp.example.com/mcp"
            autoComplete="off"
            spellCheck={false}
            value={form.url}
            onChange={(e) => set({ url: e.target.value })}
          />
        </Field>
      )}

      <PairsEditor
        legend={stdio ? "Environment variables" : "Headers"}
        noun={stdio ? "variable" : "header"}
        namePlaceholder={stdio ? "API_KEY" : "Authorization"}
        rows={form[pairsKey]}
        onChange={(rows) => set({ [pairsKey]: rows })}
      />
      <p className="pm-mcpform__hint">{secretsHint(form.transport)}</p>

      <div className="pm-mcpform__actions">
        <Button variant="ghost" size="sm" onClick={onCancel} disabled={saving}>
          Cancel
        </Button>
        <Button size="sm" type="submit" disabled={!ready} aria-busy={saving || undefined}>
          {saving ? "Saving…" : adding ? "Add server" : "Save server"}
        </Button>
      </div>
    </form>
  );
}
