// An agent's Overview: its name and handle, Stop run and Private chat, the fields that say who
// it is, importing past sessions, and removing it.
import type { ReactNode } from "react";
import { hasFeature } from "../../lib/api/features";
import type { Conversation } from "../../lib/api/types";
import { firstName, useWorkspace } from "../../lib/live";
import { SettingsGroup, SettingsRow } from "../../settings";
import { Button, ConfirmButton } from "../../ui";
import { agentRecord } from "../admin/types";
import { requestChatImport } from "../chat/import";
import { AgentDraftScope, DraftSaveBar, useAgentDraft } from "../draft";
import type { AgentSectionViewProps } from "../settings";
import { useAction } from "../useAction";
import { OverviewFacts } from "./OverviewFacts";
import { OverviewForm } from "./OverviewForm";
import "../admin/admin.css";
import "./overview.css";
import { isolated } from "../../lib/bidi";

export interface OverviewSectionProps extends AgentSectionViewProps {
  /** A line under the title (a premade agent's page puts its status here). */
  status?: ReactNode;
}

export function OverviewSection(props: OverviewSectionProps) {
  return (
    <AgentDraftScope agentId={props.agentId}>
      <Overview {...props} />
    </AgentDraftScope>
  );
}

function Overview({ agentId, onNavigate, onOpenConversation, status }: OverviewSectionProps) {
  const ws = useWorkspace();
  const draft = useAgentDraft();
  const { busy, run } = useAction();
  const agent = ws.member(agentId);
  if (!agent) return null;

  const record = agentRecord(agent);
  const name = agent.displayName;
  const manages = ws.canManageAgent(agentId);
  const owns = !!ws.me && record.ownerMemberId === ws.me.id;
  const running = ws.agentRunning(agentId);
  const canChat = ws.canUseAgent(agentId) && !!onOpenConversation;
  const canImport = owns && !record.job && hasFeature(ws, "history-import") && canChat;
  // First names, as every other section of the page names the owner.
  const owner = record.ownerMemberId ? firstName(ws.displayName(record.ownerMemberId)) : null;

  // The viewer's chat with it, made when there is none yet; then `before` runs with its id.
  const openChat = async (action: string, before?: (chatId: string) => void) => {
    const chat = await run(action, async (): Promise<Conversation> => {
      const known = ws.agentChat(agentId);
      if (known) return known;
      const made = await ws.api.agentChat(agentId);
      ws.upsertConversation(made);
      return made;
    });
    if (!chat) return;
    before?.(chat.id);
    onOpenConversation?.(chat.id);
  };

  const remove = async () => {
    const done = await run(
      "remove",
      async () => {
        await ws.api.deleteAgent(agentId);
        return true;
      },
      `Removed ${name}`,
    );
    if (!done) return;
    // Gone from the lists at once; the server's removal event drops it for good.
    ws.upsertMember({ ...agent, hidden: true, removedAt: new Date().toISOString() });
    onNavigate?.({ tab: "agents" });
  };

  return (
    <div className="pm-overview">
      <header className="pm-overview__head">
        <div className="pm-overview__heading">
          <h3 className="pm-admin-title pm-overview__title">
            {name} <span className="pm-overview__handle">@{agent.handle}</span>
          </h3>
          {status && <div className="pm-overview__status">{status}</div>}
        </div>
        {(running || canChat) && (
          <div className="pm-overview__actions">
            {running && (
              <Button
                variant="secondary"
                size="sm"
                icon="circle-stop"
                disabled={busy === "stop"}
                onClick={() =>
                  void run("stop", () => ws.api.cancelRun(running.id, {}), `Stopped ${name}`)
                }
              >
                Stop run
              </Button>
            )}
            {canChat && (
              <Button
                variant="secondary"
                size="sm"
                icon="message-square"
                disabled={busy === "chat"}
                onClick={() => void openChat("chat")}
              >
                Private chat
              </Button>
            )}
          </div>
        )}
      </header>

      {manages ? (
        <OverviewForm />
      ) : (
        <OverviewFacts values={draft.saved} owner={owner} agent={name} />
      )}

      {canImport && (
        <SettingsGroup title="History">
          <SettingsRow
            icon="history"
            title="Import Claude Code and Codex sessions"
            detail={isolated`Bring sessions from your computer into your private chat with ${name}, as past conversations only you can see. Continue one to pick it up where it left off.`}
            trailing={
              <Button
                variant="secondary"
                size="sm"
                disabled={busy === "import"}
                onClick={() => void openChat("import", requestChatImport)}
              >
                Import history…
              </Button>
            }
          />
        </SettingsGroup>
      )}

      {manages && ws.decidesAsOwner(agentId) && (
        <SettingsGroup title="Danger zone">
          <SettingsRow
            icon="trash-2"
            title={`Remove ${name}`}
            detail="Its memory is deleted. Past replies stay in their threads."
            trailing={
              <ConfirmButton
                confirmLabel={isolated`Remove ${name} and forget its memory`}
                disabled={busy === "remove"}
                onConfirm={() => void remove()}
              >
                Remove
              </ConfirmButton>
            }
          />
        </SettingsGroup>
      )}

      {manages && <DraftSaveBar section="overview" />}
    </div>
  );
}
