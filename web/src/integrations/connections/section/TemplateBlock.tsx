// The connections made from one template with the form for another, and a new connection's
// form kept as a draft under its entry's key.
import { useState } from "react";
import { Button } from "../../../ui";
import { newDraft } from "../definition";
import { madeFrom } from "../rules";
import type { ConnectionKind, Template } from "../types";
import { ConnectionCard } from "./ConnectionCard";
import { ConnectionForm } from "./ConnectionForm";
import { useSection } from "./context";

export interface TemplateBlockProps {
  entryKey: string;
  template: Template;
  label: string;
  /** The button that shows the form again; "Connect another {label}" by default. */
  another?: string;
}

export function TemplateBlock({ entryKey, template, label, another }: TemplateBlockProps) {
  const { overview, draft } = useSection();
  const made = madeFrom(overview.connections, template.id);
  // A draft left in the form keeps it shown.
  const [adding, setAdding] = useState(() => !!draft(entryKey));
  const formShown = made.length === 0 || adding;
  return (
    <div className="pm-conn__made">
      {made.map((c) => (
        <ConnectionCard key={c.id} connection={c} />
      ))}
      {!overview.canManage ? (
        made.length === 0 && (
          <p className="pm-conn__muted">Not connected. A workspace owner connects it.</p>
        )
      ) : formShown ? (
        <NewConnection
          entryKey={entryKey}
          kind="mcp"
          template={template}
          onDone={() => setAdding(false)}
        />
      ) : (
        <Button size="sm" variant="secondary" icon="plus" onClick={() => setAdding(true)}>
          {another ?? `Connect another ${label}`}
        </Button>
      )}
    </div>
  );
}

export interface NewConnectionProps {
  entryKey: string;
  kind: ConnectionKind;
  template: Template | null;
  /** After saving or cancelling. */
  onDone?: () => void;
}

export function NewConnection({ entryKey, kind, template, onDone }: NewConnectionProps) {
  const { draft, setDraft, dropDraft, save } = useSection();
  const current = draft(entryKey) ?? newDraft(kind, template);
  return (
    <ConnectionForm
      draft={current}
      onChange={(next) => setDraft(entryKey, next)}
      template={template}
      title={`Connect ${template?.label ?? (kind === "api" ? "A web API" : "An MCP server")}`}
      adding
      onSubmit={async () => {
        const saved = await save({ key: entryKey, draft: current, template });
        if (saved) onDone?.();
        return saved;
      }}
      onCancel={() => {
        dropDraft(entryKey);
        onDone?.();
      }}
    />
  );
}
