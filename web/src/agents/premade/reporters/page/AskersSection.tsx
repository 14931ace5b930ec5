// Who can ask (owner): the saved choice in words, and the chooser with its save bar.
import { useState } from "react";
import { useToast } from "../../../../ui";
import { SaveBar, unsavedText } from "../../../draft";
import { useAction } from "../../../useAction";
import { AskersChooser, useAskersSummary } from "../AskersChooser";
import type { AskersFields, ReportersClient, StatusReporter } from "../client";
import { askersChanges } from "./edits";
import "../../../admin/admin.css";

export interface AskersSectionProps {
  agentId: string;
  ownerId: string | null;
  record: StatusReporter;
  client: ReportersClient;
  replace(record: StatusReporter): void;
}

export const PICK_A_ROOM = "Pick at least one room.";

export function AskersSection({ agentId, ownerId, record, client, replace }: AskersSectionProps) {
  const toast = useToast();
  const { busy, run } = useAction();
  const saved: AskersFields = {
    askers: record.askers,
    askerMembers: record.askerMembers,
    askerRooms: record.askerRooms,
  };
  const summary = useAskersSummary(saved);

  // The form follows the saved values whenever they change.
  const savedKey = JSON.stringify(saved);
  const [form, setForm] = useState({ key: savedKey, value: saved });
  let shown = form;
  if (form.key !== savedKey) {
    shown = { key: savedKey, value: saved };
    setForm(shown);
  }
  const edited = shown.value;
  const changes = askersChanges(saved, edited);

  const save = async () => {
    if (edited.askers === "rooms" && edited.askerRooms.length === 0) {
      toast(PICK_A_ROOM, { tone: "danger" });
      return;
    }
    const next = await run(
      "askers",
      () =>
        client.update(agentId, {
          askers: edited.askers,
          askerMembers: edited.askerMembers,
          askerRooms: edited.askerRooms,
        }),
      "Saved",
    );
    if (next) replace(next);
  };

  return (
    <div className="pm-reporter-page__section">
      <header className="pm-admin-head">
        <h3 className="pm-admin-title">Who can ask</h3>
        <p className="pm-admin-lead">Now: {summary}.</p>
      </header>
      <AskersChooser
        value={edited}
        onChange={(value) => setForm((now) => ({ ...now, value }))}
        ownerId={ownerId}
      />
      {changes > 0 && (
        <SaveBar
          text={unsavedText(changes)}
          saveLabel="Save"
          saving={busy !== null}
          onDiscard={() => setForm({ key: savedKey, value: saved })}
          onSave={() => void save()}
        />
      )}
    </div>
  );
}
