// One automation in the page's list: what it is, who does it, when, and how it is doing.
import { useWorkspace } from "../../lib/live";
import { AgentPortrait, Icon } from "../../ui";
import { rowTime, showsWebhook, whenText } from "../list";
import { attention, attentionIsGold, statusPill } from "../status";
import { useAgentExists } from "./needing";
import type { Automation } from "../types";
import { Bolt, PillBadge } from "./parts";

export interface AutomationRowProps {
  automation: Automation;
  selected: boolean;
  onChoose(): void;
}

export function AutomationRow({ automation: a, selected, onChoose }: AutomationRowProps) {
  const ws = useWorkspace();
  const agentExists = useAgentExists();
  const look = attention(a, agentExists);
  const agent = a.agentId ? ws.member(a.agentId) : undefined;
  return (
    <li className="pm-auto-row" aria-current={selected || undefined}>
      <button type="button" className="pm-auto-row__main" onClick={onChoose}>
        <Bolt mark={look ? "attention" : a.paused ? "paused" : null} />
        <span className="pm-auto-row__text">
          <span className="pm-auto-row__name">{a.name}</span>
          <span className="pm-auto-row__meta">
            {agent && !agent.removedAt ? (
              <>
                <AgentPortrait identity={agent.id} size={16} />
                {agent.displayName}
              </>
            ) : (
              "No agent"
            )}
            {" · "}
            {whenText(a)}
            {showsWebhook(a) && (
              <>
                {" · "}
                <Icon name="plug-zap" size={12} />
                webhook
              </>
            )}
          </span>
          {look && (
            <span className="pm-auto-row__look" data-gold={attentionIsGold(a) || undefined}>
              {look}
            </span>
          )}
        </span>
        <span className="pm-auto-row__side">
          <PillBadge pill={statusPill(a, agentExists)} />
          <span className="pm-auto-row__time">{rowTime(a)}</span>
        </span>
      </button>
    </li>
  );
}
