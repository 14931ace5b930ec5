// Granting a connection to one agent, everywhere or in some rooms, with what that means for
// the agent's owner.
import { useState } from "react";
import { errorText } from "../../../lib/api";
import { firstName, useWorkspace } from "../../../lib/live";
import { Banner, Button, Choices, Field, Select, useToast } from "../../../ui";
import { eligibleAgents, grantNotes, grantToast } from "../grants";
import type { Connection } from "../types";
import { useSection } from "./context";
import { RoomChecks } from "./RoomChecks";

const WHERE = [
  { id: "everywhere", label: "Everywhere it works" },
  { id: "rooms", label: "Only in some rooms" },
];

export function GrantForm({ connection, onClose }: { connection: Connection; onClose(): void }) {
  const ws = useWorkspace();
  const { client, overview, reload } = useSection();
  const toast = useToast();
  const choices = eligibleAgents(ws.agents, connection, ws.me?.id, (id) =>
    firstName(ws.member(id)?.displayName),
  );
  const [agentId, setAgentId] = useState("");
  const [where, setWhere] = useState("everywhere");
  const [rooms, setRooms] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const agent = choices.find((a) => a.id === agentId);

  if (choices.length === 0) {
    return (
      <div className="pm-conn-grantform" role="group" aria-label="Grant to an agent">
        <p className="pm-conn__muted">
          Every agent that can have it has it. Agents with a job (status reporters, stand-ins) never
          get connections.
        </p>
        <Button size="sm" variant="secondary" onClick={onClose}>
          Close
        </Button>
      </div>
    );
  }

  const ready = !!agent && (where === "everywhere" || rooms.length > 0) && !busy;
  const grant = async () => {
    if (!agent || !ready) return;
    setBusy(true);
    try {
      await client.grant(connection.id, agent.id, where === "rooms" ? rooms : []);
      toast(grantToast(connection, agent));
      onClose();
      await reload();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      setBusy(false);
    }
  };

  return (
    <div className="pm-conn-grantform" role="group" aria-label="Grant to an agent">
      <Field label="Agent">
        <Select
          aria-label="Agent"
          placeholder="Choose an agent"
          value={agentId}
          options={choices.map((a) => ({ value: a.id, label: a.label }))}
          onChange={(e) => setAgentId(e.target.value)}
        />
      </Field>
      <Choices options={WHERE} value={where} onChange={setWhere} />
      {where === "rooms" && (
        <RoomChecks legend="Rooms" rooms={overview.rooms} chosen={rooms} onChange={setRooms} />
      )}
      {agent &&
        grantNotes(connection, agent).map((note) => (
          <Banner key={note} tone="info">
            {note}
          </Banner>
        ))}
      <div className="pm-conn-form__actions">
        <Button size="sm" variant="ghost" onClick={onClose} disabled={busy}>
          Cancel
        </Button>
        <Button size="sm" disabled={!ready} onClick={() => void grant()}>
          Grant
        </Button>
      </div>
    </div>
  );
}
