// The asks waiting for a workspace owner: grant everywhere or in some rooms, or decline.
import { useState } from "react";
import { errorText } from "../../../lib/api";
import { stampWithTime } from "../../../lib/dates";
import { firstName, useWorkspace } from "../../../lib/live";
import { SettingsGroup } from "../../../settings";
import { AgentPortrait, Button, useToast } from "../../../ui";
import { askPlace, askTitle } from "../grants";
import { plural } from "../rules";
import type { Ask } from "../types";
import { REMOVED_AGENT } from "./ConnectionCard";
import { useSection } from "./context";
import { RoomChecks } from "./RoomChecks";
import { isolated } from "../../../lib/bidi";

export function Asks() {
  const { overview } = useSection();
  const asks = overview.requests;
  return (
    <SettingsGroup title={`${plural(asks.length, "ask", "asks")} waiting for you`}>
      <ul className="pm-conn-asks">
        {asks.map((ask) => (
          <AskRow key={ask.id} ask={ask} />
        ))}
      </ul>
    </SettingsGroup>
  );
}

function AskRow({ ask }: { ask: Ask }) {
  const ws = useWorkspace();
  const { client, overview, reload } = useSection();
  const toast = useToast();
  const [rooms, setRooms] = useState<string[] | null>(null);
  const [busy, setBusy] = useState(false);
  const agent = ws.member(ask.agentId)?.displayName ?? REMOVED_AGENT;
  const person = firstName(ws.member(ask.requestedBy)?.displayName);

  const decide = async (action: "grant" | "decline", chosen: string[] = []) => {
    setBusy(true);
    try {
      await client.decide(ask.id, action, chosen);
      toast(action === "grant" ? isolated`${agent} has ${ask.connectionName}` : "Declined");
      await reload();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      setBusy(false);
    }
  };

  return (
    <li className="pm-conn-ask" aria-label={askTitle(ask, agent, person)}>
      <AgentPortrait identity={ask.agentId} size={32} />
      <div className="pm-conn-ask__body">
        <p className="pm-conn-ask__title">{askTitle(ask, agent, person)}</p>
        {ask.why && <p className="pm-conn-ask__why">"{ask.why}"</p>}
        <p className="pm-conn__muted">
          {askPlace(ask)}
          {stampWithTime(ask.createdAt)}
        </p>
        {rooms ? (
          <div className="pm-conn-ask__rooms">
            <RoomChecks
              legend={`Where ${agent} gets it`}
              rooms={overview.rooms}
              chosen={rooms}
              onChange={setRooms}
            />
            <div className="pm-conn-ask__actions">
              <Button
                size="sm"
                disabled={busy || rooms.length === 0}
                onClick={() => void decide("grant", rooms)}
              >
                Grant in {plural(rooms.length, "room", "rooms")}
              </Button>
              <Button size="sm" variant="ghost" disabled={busy} onClick={() => setRooms(null)}>
                Back
              </Button>
            </div>
          </div>
        ) : (
          <div className="pm-conn-ask__actions">
            <Button size="sm" disabled={busy} onClick={() => void decide("grant")}>
              Grant
            </Button>
            <Button size="sm" variant="secondary" disabled={busy} onClick={() => setRooms([])}>
              Only in some rooms…
            </Button>
            <Button
              size="sm"
              variant="ghost"
              disabled={busy}
              onClick={() => void decide("decline")}
            >
              Decline
            </Button>
          </div>
        )}
      </div>
    </li>
  );
}
