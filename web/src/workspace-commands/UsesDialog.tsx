// Who used a command, where and when, with how its run went.
import { useEffect, useState } from "react";
import type { CommandUse, WorkspaceCommand } from "../lib/api/commands";
import { errorText } from "../lib/api";
import { localeTime } from "../lib/dates";
import { useWorkspace } from "../lib/live";
import { Badge, Modal } from "../ui";
import { useCommands } from "../messages/polls/useCommands";
import { dayInLine, RUN_STATUS } from "./wordings";

const TONE: Record<string, "ok" | "danger" | "warning" | "info" | "neutral"> = {
  approval: "warning",
  queued: "neutral",
  running: "info",
  succeeded: "ok",
  failed: "danger",
  cancelled: "neutral",
  declined: "danger",
};

export function UsesDialog({ command, onClose }: { command: WorkspaceCommand; onClose(): void }) {
  const ws = useWorkspace();
  const client = useCommands();
  const [uses, setUses] = useState<CommandUse[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    client.commandUses(command.id).then(
      (list) => live && setUses(list),
      (e) => live && setError(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [client, command.id]);

  const where = (roomId: string) => {
    const room = ws.state.conversations.get(roomId);
    if (!room) return "a conversation you're not in";
    return room.kind === "room" ? `#${room.name}` : ws.conversationTitle(room);
  };

  return (
    <Modal header={`/${command.name} · uses`} width={560} onClose={onClose}>
      {error ? (
        <p className="pm-wcmd__error" role="alert">
          {error}
        </p>
      ) : !uses ? (
        <p className="pm-wcmd__muted">Loading…</p>
      ) : uses.length === 0 ? (
        <p className="pm-wcmd__muted">Nobody has used it yet.</p>
      ) : (
        <ul className="pm-wcmd__uses">
          {uses.map((use) => {
            const status = use.run?.status;
            return (
              <li key={use.id} className="pm-wcmd__use">
                <div className="pm-wcmd__text">
                  <span className="pm-wcmd__detail">
                    {ws.displayName(use.memberId)} · {where(use.roomId)} ·{" "}
                    {dayInLine(use.createdAt)} {localeTime(new Date(use.createdAt))}
                  </span>
                  <code className="pm-wcmd__typed">
                    /{command.name}
                    {use.input ? ` ${use.input}` : ""}
                  </code>
                </div>
                {status && (
                  <Badge tone={TONE[status] ?? "neutral"}>{RUN_STATUS[status] ?? status}</Badge>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </Modal>
  );
}
