import { useState } from "react";
import { useSession } from "../../lib/accounts/session";
import { errorText } from "../../lib/api/errors";
import type { WorkspaceSummary } from "../../lib/api/types";
import { useWorkspace, type Conversation } from "../../lib/live";
import { readMemory, remember, writeMemory } from "../../shell/memory";
import { Button, Field, Select, Toggle, useToast } from "../../ui";
import { LifecycleFrame } from "./LifecycleFrame";
import { moveResultLines, moveTargets, type MoveResult } from "./logic";
import "../manage.css";
import { isolated } from "../../lib/bidi";

/** "Move #{room} to another workspace" with the workspaces of this server. */
export function MoveDialog({ room, onClose }: { room: Conversation; onClose: () => void }) {
  const ws = useWorkspace();
  const session = useSession();
  const toast = useToast();
  const server = ws.account.server;
  const targets = moveTargets(session.directory, server, ws.state.workspace?.id);
  return (
    <MoveDialogView
      room={room}
      targets={targets}
      onClose={onClose}
      move={(targetWorkspaceId, archiveOriginal) =>
        ws.api.moveRoom<MoveResult>(room.id, { targetWorkspaceId, archiveOriginal })
      }
      openIt={(result, targetId) => {
        // The target workspace opens on the moved room.
        writeMemory(server, targetId, remember(readMemory(server, targetId), result.room.id));
        session.switchWorkspace(server, targetId);
        toast(isolated`Opened #${result.room.name} in ${result.workspaceName}`);
      }}
    />
  );
}

export interface MoveDialogViewProps {
  room: Conversation;
  targets: readonly WorkspaceSummary[];
  move: (targetWorkspaceId: string, archiveOriginal: boolean) => Promise<MoveResult>;
  openIt: (result: MoveResult, targetWorkspaceId: string) => void;
  onClose: () => void;
}

export function MoveDialogView({ room, targets, move, openIt, onClose }: MoveDialogViewProps) {
  const name = room.name ?? "";
  const archived = !!room.archivedAt;
  const [targetId, setTargetId] = useState(targets[0]?.id ?? "");
  const [archiveOriginal, setArchiveOriginal] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<{ result: MoveResult; targetId: string } | null>(null);
  const target = targets.find((t) => t.id === targetId) ?? targets[0];

  if (result) {
    return (
      <LifecycleFrame
        title={`Moved to ${result.result.workspaceName}`}
        width={480}
        onClose={onClose}
        actions={
          <>
            <Button variant="secondary" onClick={onClose}>
              Done
            </Button>
            <Button
              onClick={() => {
                onClose();
                openIt(result.result, result.targetId);
              }}
            >
              Open it
            </Button>
          </>
        }
      >
        <div className="pm-manage__result">
          {moveResultLines(result.result).map((line) => (
            <p key={line}>{line}</p>
          ))}
        </div>
      </LifecycleFrame>
    );
  }

  const title = `Move #${name} to another workspace`;
  if (!target) {
    return (
      <LifecycleFrame
        title={title}
        width={500}
        onClose={onClose}
        actions={
          <Button variant="secondary" onClick={onClose}>
            Close
          </Button>
        }
      >
        <p>You're not in another workspace on this server. Join or create one first.</p>
      </LifecycleFrame>
    );
  }

  const submit = async () => {
    setBusy(true);
    setError(null);
    try {
      const answer = await move(target.id, archived ? false : archiveOriginal);
      setResult({ result: answer, targetId: target.id });
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <LifecycleFrame
      title={title}
      width={500}
      onClose={onClose}
      error={error}
      action={{ label: busy ? "Moving…" : "Move", disabled: busy, onClick: () => void submit() }}
    >
      <div className="pm-manage__form">
        <Field label="Workspace">
          <Select
            options={targets.map((t) => ({ value: t.id, label: t.name }))}
            value={target.id}
            onChange={(e) => setTargetId(e.target.value)}
          />
        </Field>
        <div className="pm-manage__copies">
          <p>
            <strong>Copied:</strong>
            {isolated` messages and threads, files, pins, reactions, and the people who are also in ${target.name}.`}
          </p>
          <p>
            <strong>Not copied:</strong> agents, runs, automations, apps and poll votes.
          </p>
          <p>{isolated`Anyone who isn't in ${target.name} keeps their name on what they wrote, as a former member.`}</p>
        </div>
        {archived ? (
          <p className="pm-manage__note">The original is already archived and stays that way.</p>
        ) : (
          <Toggle
            label="Archive the original afterwards"
            detail="It becomes read-only here. You can restore it later."
            checked={archiveOriginal}
            onChange={setArchiveOriginal}
          />
        )}
      </div>
    </LifecycleFrame>
  );
}
