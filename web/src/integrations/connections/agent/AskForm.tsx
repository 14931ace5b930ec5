// Asking the workspace owners for a connection for an agent: which one, and what it's for.
import { useState, type FormEvent } from "react";
import { useAction } from "../../../agents/useAction";
import { Button, Field, Select, TextArea } from "../../../ui";
import { useConnectionsClient } from "../client";
import type { RequestableConnection } from "../types";
import { WHY_MAX, askBody, askedToast, connectionOption } from "./texts";

export interface AskFormProps {
  agentId: string;
  /** Never empty: the form opens only when something may be asked for. */
  requestable: readonly RequestableConnection[];
  onClose(): void;
  onAsked(): void;
}

export function AskForm({ agentId, requestable, onClose, onAsked }: AskFormProps) {
  const client = useConnectionsClient();
  const { busy, run } = useAction();
  const [connectionId, setConnectionId] = useState(requestable[0]?.id ?? "");
  const [why, setWhy] = useState("");
  const body = askBody(connectionId, why, requestable);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!body || busy) return;
    const chosen = requestable.find((c) => c.id === body.connectionId)!;
    const answer = await run(
      "ask",
      () => client.ask(agentId, body),
      (asked) => askedToast(asked?.connectionName || chosen.name),
    );
    if (answer) onAsked();
  };

  return (
    <form
      className="pm-mcpform pm-agentconn__form"
      aria-label="Ask for a connection"
      onSubmit={submit}
    >
      <Field label="Connection">
        <Select
          aria-label="Connection"
          options={requestable.map(connectionOption)}
          value={connectionId}
          onChange={(event) => setConnectionId(event.target.value)}
        />
      </Field>
      <Field label="What it's for" hint="Workspace owners see this with your ask.">
        <TextArea
          rows={3}
          maxLength={WHY_MAX}
          value={why}
          placeholder="To look up issues when people ask about bugs"
          onChange={(event) => setWhy(event.target.value)}
        />
      </Field>
      <div className="pm-mcpform__actions">
        <Button type="button" variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button type="submit" disabled={!body || busy !== null}>
          Ask workspace owners
        </Button>
      </div>
    </form>
  );
}
